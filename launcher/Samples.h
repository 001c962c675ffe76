// The sample exercises in the user's own folder.
//
// A sample missing there is copied in. A copy that the user has not changed since it was made
// follows the installed sample when that changes; a file the user wrote or changed is never
// touched. What was copied is recorded in the folder's manifest, .samples.sha256 (in the format
// of sha256sum), so that "not changed" means: the copy's bytes are still those recorded.
#pragma once

#include <QString>
#include <QStringList>

namespace launcher {

inline const QString ManifestName = QStringLiteral(".samples.sha256");

// Brings the task files correct1.txt to correct4.txt of `samples` into `folder`; throws Failure
// when a copy or the manifest cannot be written. Returns what the user should know: a manifest
// that is no regular file (a link, a FIFO, a folder) is neither read nor replaced, and then only
// missing samples are copied.
QStringList updateSamples(const QString &samples, const QString &folder);

} // namespace launcher
