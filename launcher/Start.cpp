/*
 * Settles where a start runs: a checked class setting or the user's prepared folder goes to
 * Choice, whose first step may need asking.
 */
#include "Start.h"

#include "Samples.h"

namespace launcher {

StartFolder startFolder(const ClassSetting &setting, const Environment &env, const QString &samples,
                        const LastChoice &last, const AskPlace &ask, const CanWrite &canWrite) {
    StartFolder start;
    start.inClass = !setting.folder.isEmpty() || !setting.classes.isEmpty();
    QString own = setting.folder;
    if (start.inClass) {
        if (setting.classes.isEmpty())
            checkClassFolder(setting);
    } else {
        own = prepareDataFolder(env);
        start.notes = updateSamples(samples, own);
    }
    const Choice choice(own, setting.classes, last, canWrite, setting.file);
    const Step step = choice.first();
    start.folder = step.folder;
    start.classFolder = choice.classes().front().path;
    // The folders set above are provisional: ask takes both by reference and may replace them. Its
    // refusal empties only folder, which callers read as given up.
    if (step.kind != Step::Start && !ask(choice, step, start.folder, start.classFolder))
        start.folder.clear();
    return start;
}

} // namespace launcher
