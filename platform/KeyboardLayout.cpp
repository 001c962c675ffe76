#include "KeyboardLayout.h"

#include "Vocabulary.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string>

// Last, and in this file only: Xlib defines macros (None, KeyPress, FocusIn, ...) that break Qt.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

std::uint16_t languageOfLayout(std::string_view layout) {
    if (layout == "us")
        return language::EnglishUS;
    if (layout == "ru")
        return language::Russian;
    if (layout == "ua")
        return language::Ukrainian;
    return 0;
}

// What XKB was last found to have loaded. Names are atoms, so unchanged atoms mean unchanged
// layouts, and the atoms' texts need not be fetched and parsed again.
struct LoadedLayouts {
    Display *display = nullptr;
    Atom symbols = 0;
    std::array<Atom, XkbNumKbdGroups> groups{};
    std::array<std::uint16_t, XkbNumKbdGroups> languages{};

    bool same(Display *d, const XkbNamesRec &names) const {
        return d == display && names.symbols == symbols &&
               std::equal(groups.begin(), groups.end(), names.groups);
    }
};

struct FreeKeyboard {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, XkbAllComponentsMask, True); }
};

using Keyboard = std::unique_ptr<XkbDescRec, FreeKeyboard>;

// The symbols' and the groups' names, or none.
Keyboard names(Display *display) {
    Keyboard desc(XkbAllocKeyboard());
    if (!desc ||
        XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, desc.get()) != Success ||
        !desc->names)
        return nullptr;
    return desc;
}

std::string atomText(Display *display, Atom atom) {
    if (atom == 0)
        return {};
    char *const text = XGetAtomName(display, atom);
    if (!text)
        return {};
    std::string copy(text);
    XFree(text);
    return copy;
}

void reload(LoadedLayouts &loaded, Display *display, const XkbNamesRec *names) {
    loaded.display = display;
    loaded.symbols = names ? names->symbols : 0;
    loaded.languages.fill(0);
    loaded.groups.fill(0);
    if (!names)
        return;
    std::copy(names->groups, names->groups + XkbNumKbdGroups, loaded.groups.begin());
    // X servers name the symbols after the layouts; a keymap that a Wayland compositor hands
    // XWayland has them unnamed, and only its groups' names tell.
    const std::string symbols = atomText(display, names->symbols);
    for (int group = 0; group < XkbNumKbdGroups; ++group) {
        std::uint16_t language = layoutLanguageInSymbols(symbols, group);
        if (language == 0)
            language = layoutLanguageOfGroupName(atomText(display, names->groups[group]));
        loaded.languages[group] = language;
    }
}

} // namespace

std::uint16_t layoutLanguageInSymbols(std::string_view symbols, int group) {
    // Components are joined by '+' (override) or '|' (augment); one that belongs to a group
    // other than the first carries its number, as in "ru:2". Before the first layout come the
    // model's components ("pc", vendor files) and after the last the options'; of these only an
    // old Macintosh model's "macintosh_vndr/us(oldmac)" names one of the three layouts. So the
    // first known layout of the group is taken as its layout.
    while (!symbols.empty()) {
        const auto end = symbols.find_first_of("+|");
        std::string_view part = symbols.substr(0, end);
        symbols = end == std::string_view::npos ? std::string_view() : symbols.substr(end + 1);

        int number = 1;
        if (const auto colon = part.find(':'); colon != std::string_view::npos) {
            const std::string_view digits = part.substr(colon + 1);
            const auto [rest, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc() || rest != digits.data() + digits.size())
                continue;
            part = part.substr(0, colon);
        }
        if (number != group + 1)
            continue;
        part = part.substr(0, part.find('('));
        // Vendor layouts live in subfolders: "sun_vndr/us(type6)", "macintosh_vndr/us".
        if (const auto slash = part.rfind('/'); slash != std::string_view::npos)
            part = part.substr(slash + 1);
        if (const std::uint16_t language = languageOfLayout(part))
            return language;
    }
    return 0;
}

std::uint16_t layoutLanguageOfGroupName(std::string_view name) {
    // The names of xkeyboard-config's layouts: "English (US)", "Ukrainian (WinKeys)", ...
    const auto is = [name](std::string_view language) {
        return name == language ||
               (name.size() > language.size() + 1 && name.substr(0, language.size()) == language &&
                name[language.size()] == ' ' && name[language.size() + 1] == '(');
    };
    if (name == "English (US)" || name.substr(0, 12) == "English (US,")
        return language::EnglishUS;
    if (is("Russian"))
        return language::Russian;
    if (is("Ukrainian"))
        return language::Ukrainian;
    return 0;
}

namespace {

// Qt listens to the keyboard's XKB events on the same connection; any of them (a new group, a
// new keymap) makes the last answer stale. Until then a tick costs no round trip to the server.
class XkbChanges : public QAbstractNativeEventFilter {
public:
    explicit XkbChanges(Display *display) {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(display, &opcode, &eventBase_, &error, &major, &minor))
            eventBase_ = -1;
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        // An xcb event starts with its response type, the top bit telling a sent event.
        if (eventBase_ >= 0 && type == "xcb_generic_event_t" &&
            (*static_cast<const std::uint8_t *>(message) & 0x7f) == eventBase_)
            stale = true;
        return false;
    }
    // Without XKB events to go by, every call asks the server.
    bool watching() const { return eventBase_ >= 0; }

    bool stale = true;

private:
    int eventBase_ = -1;
};

std::uint16_t askServer(Display *display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return 0;
    static LoadedLayouts loaded;
    const Keyboard desc = names(display);
    if (!desc || !loaded.same(display, *desc->names))
        reload(loaded, display, desc ? desc->names : nullptr);
    return state.group < XkbNumKbdGroups ? loaded.languages[state.group] : 0;
}

} // namespace

std::uint16_t activeLayoutLanguage() {
    if (!qGuiApp)
        return 0;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *const display = x11 ? x11->display() : nullptr;
    if (!display)
        return 0;

    static XkbChanges *changes = nullptr;
    static Display *answeredFor = nullptr;
    static std::uint16_t answer = 0;
    if (!changes) {
        changes = new XkbChanges(display); // lives as long as the application's event filters
        qGuiApp->installNativeEventFilter(changes);
    }
    if (display != answeredFor || changes->stale || !changes->watching()) {
        changes->stale = false;
        answer = askServer(display);
        answeredFor = display;
    }
    return answer;
}

} // namespace platform
