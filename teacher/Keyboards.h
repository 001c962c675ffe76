// The characters a pupil can type on the keyboard layouts of the classroom: English (US),
// Russian and Ukrainian, as the system's own keyboard descriptions (xkb-data) give them, every
// level of every key (Shift and AltGr included).
#pragma once

#include <QSet>

#include <optional>

// Empty when the system has no keyboard descriptions.
std::optional<QSet<char32_t>> typableCharacters();
