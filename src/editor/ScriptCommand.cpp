#include "editor/ScriptCommand.h"

#include <atomic>
#include <csignal>

#include "app/FileLocations.h"
#include "building/BuildingDocument.h"
#include "building/BuildingVoxel.h"
#include "editor/CommandSupport.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "script/ScriptRunner.h"

namespace velmur {

namespace {

std::atomic<ScriptRunner*> interruptTarget{nullptr};
std::atomic<int> interrupts{0};
static_assert(std::atomic<ScriptRunner*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "used from a signal handler");

// The first Ctrl+C stops the script; a second ends the process at once (nothing is saved).
extern "C" void onInterrupt(int signal) {
    if (interrupts.fetch_add(1) > 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (ScriptRunner* runner = interruptTarget.load()) runner->interrupt();
}

// Ctrl+C stops the runner for as long as this lives; then SIGINT goes back to what it did.
class InterruptOnCtrlC {
public:
    explicit InterruptOnCtrlC(ScriptRunner& runner) {
        interrupts.store(0);
        interruptTarget.store(&runner);
        struct sigaction action {};
        action.sa_handler = &onInterrupt;
        sigemptyset(&action.sa_mask);
        installed = sigaction(SIGINT, &action, &previous) == 0;
    }
    ~InterruptOnCtrlC() {
        if (installed) sigaction(SIGINT, &previous, nullptr);
        interruptTarget.store(nullptr);
    }
    InterruptOnCtrlC(const InterruptOnCtrlC&) = delete;
    InterruptOnCtrlC& operator=(const InterruptOnCtrlC&) = delete;

private:
    struct sigaction previous {};
    bool installed = false;
};

}  // namespace

int ScriptCommand::run(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2)
        return command::failure(std::string("usage: ") + command::program +
                                " --script SCRIPT.lua FILE");
    const std::string& scriptName = arguments[0];
    const std::string& fileName = arguments[1];
    std::string text, error;
    if (!ScriptRunner::readFile(scriptName, text, error)) return command::failure(error);

    command::QuietEngine engine;
    command::Services services;
    BuildingVoxel::init();
    Palette::registerMaterials();
    BuildingDocument document(BuildingFile::blockProgram());
    document.withGL = false;
    const FileLocations files = FileLocations::ofThisProgram();
    if (files.isShipped(fileName))
        return command::failure(fileName +
                                " is part of the installed program: run the script on a copy");
    document.open(fileName, BuildingDocument::Journal::readOnly, true, files.journalFor(fileName));
    const auto because = [&engine] {
        const std::string reason = engine.firstError();
        return reason.empty() ? std::string() : ": " + reason;
    };
    // Saving would move it aside: a command leaves it to its owner.
    if (document.fileUnreadable())
        return command::failure(fileName + " could not be read" + because());

    // Nothing of a script is undone: its edits are kept, or dropped whole on an error.
    document.keepHistory(false);
    ScriptRunner runner(document);
    // How long a script runs is not known beforehand: the bar tells the time it has taken.
    ProgressBar bar("running " + scriptName);
    runner.onRunning = [&bar] { bar.update(0.0); };
    bool ran = false;
    {
        InterruptOnCtrlC stopper(runner);
        ran = runner.run(text, scriptName);
    }
    if (!ran) return command::failure(bar, runner.error);
    bar.update(0.9);
    const size_t recovered = document.recovered();
    if (!document.save()) return command::failure(bar, "cannot write " + fileName + because());
    bar.finish();
    const long long blocks = document.building().getBlockCount();
    engine.report << "wrote " << fileName << ": " << blocks << (blocks == 1 ? " block" : " blocks");
    if (recovered > 0)
        engine.report << " (with " << recovered << (recovered == 1 ? " edit" : " edits")
                      << " recovered from " << document.journalFileName() << ")";
    engine.report << std::endl;
    return 0;
}

}  // namespace velmur
