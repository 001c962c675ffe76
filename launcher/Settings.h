// The launcher's settings files, lorvin/lorvin.conf, read strictly.
//
// A file holds sections ("[class]") and, under them, lines "key=value"; lines that start with
// "#" or ";" and empty lines are notes for the reader. A value may be put in double quotes, which
// keeps blanks at its ends (\" and \\ stand for a quote and a backslash inside them). Only the
// keys of the table in Settings.cpp are known. Whatever is not understood (a line, a key outside a
// section, text after a section's name, an unknown section or key, a value a key does not take)
// is left out and noted with its file and line and how to mend it: the rest still counts.
//
// Several files are read in turn; for each key the first file that gives it a value decides.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace launcher {

// Something in a settings file that was left out, worded with its mend, in Ukrainian.
struct SettingsNote {
    QString file;
    int line = 0; // 0: the file as a whole
    QString text;

    // The note with its file and line, as the user is shown it.
    QString message() const;
};

struct SettingsEntry {
    QString section;
    QString key;
    QString value;
    int line = 0;
};

struct SettingsFile {
    enum State { Missing, Read, Unreadable };
    QString path;
    State state = Missing;
    QList<SettingsEntry> entries; // those taken, in the file's order
};

// A key's value and where it was set; file is empty when no file sets the key.
struct Setting {
    QString value;
    QString file;
    int line = 0;
};

struct Settings {
    QList<SettingsFile> files; // in the order read
    QList<SettingsNote> notes;

    // The value of the first file that sets the key.
    std::optional<Setting> find(const QString &section, const QString &key) const;
};

// The bound of a settings file: a few lines are all it needs.
constexpr qint64 SettingsFileLimit = 64 * 1024;

// Reads the files in order; a missing file is no fault.
Settings readSettings(const QStringList &files);

} // namespace launcher
