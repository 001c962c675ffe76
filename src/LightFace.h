// The window's colours are the ones it was drawn with, whatever the desktop's theme: Qt's standard
// light face, on which the window's own fixed colours (black, red and blue texts, the white gauge)
// read as meant. A dark theme's grounds would leave those texts dark on dark.
#pragma once

// Gives the application Qt's standard light palette; call once the application object exists.
void useLightFace();
