// The window's faces are Windows ones; this maps them to faces a Linux desktop has.
#pragma once

// "MS Sans Serif" and "Trebuchet MS" to metric-compatible faces with Cyrillic; Arial and
// Times New Roman are mapped by fontconfig itself.
void substituteWindowsFonts();
