#include "Keyboards.h"

#include <xkbcommon/xkbcommon.h>

#include <memory>

std::optional<QSet<char32_t>> typableCharacters() {
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    if (!context)
        return std::nullopt;
    QSet<char32_t> characters;
    for (const char *layout : {"us", "ru", "ua"}) {
        // Every name given, so that no XKB_DEFAULT_* variable of the environment takes part;
        // each layout's default variant, as setxkbmap gives it.
        const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
        if (!keymap)
            return std::nullopt;
        const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= last; ++key) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), key, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t *syms = nullptr;
                const int n = xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, level, &syms);
                for (int i = 0; i < n; ++i) {
                    const char32_t c = xkb_keysym_to_utf32(syms[i]);
                    // Control characters (Tab, Enter, Backspace, Escape, Delete) type nothing
                    // into the line.
                    if (c >= 0x20 && c != 0x7F)
                        characters.insert(c);
                }
            }
        }
    }
    return characters;
}
