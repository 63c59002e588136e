// sigma400: runs call scripts against the driver, lists the slots, renders the demo.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

#include "commands.h"
#include "host/engines/dosbox/emulator.h"
#include "host/engines/x86/engine_x86.h"
#include "host/script_run.h"
#include "progress.h"
#include "sigma400/sigma400.h"
#include "slot_guide.h"
#include "standard_streams.h"
#include "temp_files.h"

namespace {

using sigma400::host::kMaxConventionalKb;
using sigma400::host::kMaxScale;
using sigma400::host::kMinConventionalKb;

// --host-magic takes a number as scripts write it (decimal or 0x hexadecimal).
std::string CheckWord(const std::string& text) {
    // CLI11 reads an empty string from a check as acceptance and any other text as the error to
    // show, so the reason ParseWord leaves in why goes straight to the user. CheckCrop follows the
    // same scheme.
    std::string why;
    return sigma400::host::ParseWord(text, &why) ? std::string() : why;
}

// --crop X,Y,W,H: four decimal numbers, a rectangle of the screen.
bool ParseCrop(const std::string& text, sigma400::host::ScreenArea* area, std::string* why) {
    // The comma added to the text below closes the last number like the others, and a number
    // counts only at its comma: "10,20,300,200" brings count to 1, 2, 3 and then 4.
    int v[4] = {};
    int count = 0;
    size_t digits = 0;
    for (char c : text + ",") {
        // At most four digits keep a number at 9999 or less, far from overflowing an int, and
        // count < 4 keeps the index inside v. A fifth digit, a sign or a space falls through to
        // the last branch.
        if (c >= '0' && c <= '9' && digits < 4 && count < 4) {
            v[count] = v[count] * 10 + (c - '0');
            ++digits;
        } else if (c == ',' && digits > 0 && count < 4) {
            // With digits back at 0, an empty number as in "1,,2,3" is refused at its comma.
            ++count;
            digits = 0;
        } else {
            // Marks the text as bad even after four numbers were read: "1,2,3,4,5" stops at the 5
            // with count already at 4.
            count = -1;
            break;
        }
    }
    // Too few numbers end here as well: "1,2,3" leaves count at 3.
    if (count != 4) {
        *why = "takes X,Y,W,H: four numbers, the top left pixel, width and height";
        return false;
    }
    *area = sigma400::host::ScreenArea{v[0], v[1], v[2], v[3]};
    // The rectangle has been written to area by now even if this test fails, so a caller may use
    // it only after a true result.
    if (!sigma400::host::OnScreen(*area)) {
        *why = "the rectangle must lie on the 640 x 400 screen and hold a pixel";
        return false;
    }
    return true;
}

// Parses into a throwaway rectangle just for the verdict. Main parses the same text again, into
// the request, once the whole command line has been read.
std::string CheckCrop(const std::string& text) {
    sigma400::host::ScreenArea area;
    std::string why;
    return ParseCrop(text, &area, &why) ? std::string() : why;
}

// An output named by an empty string would be silently skipped.
std::string ChecfileName(const std::string& text) {
    return text.empty() ? std::string("the file name is empty") : std::string();
}

// Declares the options, parses the command line, hands over to one command and returns the exit
// status; a refused command line gives 2. CLI11 keeps references to the variables bound below and
// fills them in parse(), so they must live at least until parsing is over.
int Main(int argc, char** argv, std::ostream& out) {
    // Made here rather than before main, so that running out of memory is still a message.
    const CLI::Validator fileName(ChecfileName, "FILE");
    CLI::App app{"sigma400: drives the SIGMA 400 display driver through call scripts"};
    // Exactly one subcommand is accepted. That is what lets run and dxf bind the same variables:
    // one parse cannot fill them from both.
    app.require_subcommand(1);
    // The second line names the emulator the x86 engine runs on, as linked.
    app.set_version_flag("--version", "sigma400 " SIGMA400_VERSION_STRING "\nx86 engine: " +
                                          sigma400::host::X86EmulatorVersion());

    // Shared by run and dxf. The demo command has engine options of its own further down.
    sigma400::host::RunOptions options;
    sigma400::host::OutputRequest request;
    std::string script;
    // Kept as text, so the help shows the default in hexadecimal; it becomes a word only after
    // parsing.
    std::string magic = "0xA55A";
    // An int for the range check of --conventional-kb. It is narrowed to 16 bits only after that
    // check has bounded it.
    int kb = 640;

    // The engines by name, in the order the help and the errors list them.
    const std::vector<std::pair<std::string, sigma400::host::EngineKind>> engines{
        {"native", sigma400::host::EngineKind::Native},
        {"x86", sigma400::host::EngineKind::X86},
        {"dosbox", sigma400::host::EngineKind::Dosbox},
        {"dosbox-x", sigma400::host::EngineKind::DosboxX}};
    std::string engineWords;
    // Builds "native, x86, dosbox and dosbox-x": nothing before the first name, " and " before the
    // last, a comma before the others.
    for (size_t i = 0; i < engines.size(); ++i)
        engineWords += (i == 0 ? "" : i + 1 == engines.size() ? " and " : ", ") + engines[i].first;
    const CLI::Validator engineCheck(
        [&](std::string& name) -> std::string {
            // The comparison uses the lower-case name, while the error quotes the name as it was
            // typed.
            const std::string given = name;
            name = CLI::detail::to_lower(name);
            for (const auto& [word, kind] : engines) {
                if (word == name) return {};
            }
            return "there is no engine '" + given + "'; the engines are " + engineWords;
        },
        "");
    // The check only looks at a copy of the name, so the case is folded here again.
    const auto kindOf = [&](const std::string& name) {
        for (const auto& [word, kind] : engines) {
            if (word == CLI::detail::to_lower(name)) return kind;
        }
        // A checked name does not get this far: engineCheck accepts only the words of the table,
        // and both defaults are "native".
        return sigma400::host::EngineKind::Native;
    };
    std::string crop;
    std::string engineName = "native";
    bool quiet = false;
    // The options of a run, which `run` and `dxf` share (but -o, whose file differs).
    struct RunFlags {
        // Tested as a bool, an option tells whether it was on the command line. The bound variable
        // cannot tell that: a time limit given with the default value looks the same as none
        // given. The app owns the options, so these are plain pointers.
        CLI::Option* image = nullptr;
        CLI::Option* dosbox = nullptr;
        CLI::Option* timeLimit = nullptr;
        CLI::Option* count = nullptr;
    };
    // Called once for each of the two subcommands. Each gets its own option objects, but both sets
    // write to the same variables, so the returned flags differ while the values are shared.
    const auto addRunOptions = [&](CLI::App* run) {
        RunFlags flags;
        run->add_option("--planes", request.planes, "the four planes, 131,072 bytes")
            ->check(fileName);
        run->add_option("--scratch", request.scratch, "the ScratchBuffer, 16,384 bytes")
            ->check(fileName);
        run->add_option("--memory", request.memory, "host memory, 1,048,576 bytes")
            ->check(fileName);
        run->add_option("--state", request.state, "the driver state as one JSON object")
            ->check(fileName);
        run->add_option("--host-magic", magic, "the hostMagic word of the HandshakeRecord")
            ->check(CLI::Validator(CheckWord, "WORD"))
            ->capture_default_str();
        run->add_option("--conventional-kb", kb, "size of conventional memory in KB")
            ->check(CLI::Range(int{kMinConventionalKb}, int{kMaxConventionalKb}))
            ->capture_default_str();
        run->add_option("--scale", request.scale, "enlarge the PNG N times")
            ->check(CLI::Range(1, kMaxScale))
            ->capture_default_str();
        run->add_option("--crop", crop, "the PNG shows only this screen rectangle, X,Y,W,H")
            ->check(CLI::Validator(CheckCrop, "X,Y,W,H"));
        run->add_option(
               "--engine", engineName,
               "the engine, native (the default: the driver built for this machine), x86 "
               "(the 16-bit image on an emulated x86 CPU), dosbox or dosbox-x (the image "
               "loaded by a DOS host program in DOSBox 0.74-3 or DOSBox-X with the SIGMA 400 "
               "card)")
            ->type_name("NAME")
            ->check(engineCheck);
        flags.image =
            run->add_option("--image", options.engine.imagePath,
                            "with --engine x86, dosbox or dosbox-x: the image to load (default: "
                            "sigma400.drv beside the command)");
        flags.dosbox =
            run->add_option("--dosbox", options.engine.dosbox.dosboxPath,
                            "with --engine dosbox or dosbox-x: the emulator's build with the "
                            "card (default: dosbox/dosbox-sigma400 or "
                            "dosbox-x/dosbox-x-sigma400 beside the command)");
        flags.timeLimit =
            run->add_option("--time-limit", options.engine.dosbox.timeLimitSeconds,
                            "with --engine dosbox or dosbox-x: seconds a call may take before it "
                            "counts as hung")
                ->check(CLI::Range(0.1, 86400.0))
                ->capture_default_str();
        flags.count = run->add_flag("--count-instructions", options.engine.x86.countInstructions,
                                    "with --engine x86: each JSON line gets the number of "
                                    "instructions the call executed in the image");
        run->add_flag(
            "--check-host", options.checkHost,
            "warn on standard error wherever the script breaks a limit the driver trusts its host "
            "to keep");
        // Sets only its own flag. The checking it implies is switched on after parsing, so the
        // order of --strict and --check-host does not matter.
        run->add_flag("--strict", options.strict,
                      "any warning of --check-host (which it implies) makes the run exit 4, after "
                      "the run");
        run->add_flag("--quiet", quiet, "no progress line on a terminal");
        // A flag bound straight to card would set it to true when given, so a callback clears it
        // instead.
        run->add_flag_callback(
            "--no-card", [&options] { options.card = false; },
            "a machine without the SIGMA 400 card: its BIOS neither takes mode 42h nor answers "
            "the card's query, so OpenDisplay reports status 20");
        return flags;
    };

    CLI::App* run = app.add_subcommand("run", "load the driver, call LoadEntry, run SCRIPT");
    run->add_option("SCRIPT", script,
                    "the call script, or a recording of s4rec.drv, or - for standard input")
        ->required();
    const RunFlags runFlags = addRunOptions(run);
    run->add_option("-o,--png", request.png, "the screen as a 640 x 400 indexed PNG")
        ->check(fileName);
    // Only run has this option, so it stays outside RunFlags and is tested separately after
    // parsing.
    CLI::Option* record =
        run->add_option("--record", options.engine.dosbox.recordPath,
                        "with --engine dosbox or dosbox-x: load the recording driver s4rec.drv in "
                        "front of the image and keep its recording of every call in REC")
            ->type_name("REC")
            ->check(fileName);

    CLI::App* scriptCommand =
        app.add_subcommand("script", "write a recording of S4REC.DRV as a call script");
    std::string recording;
    scriptCommand->add_option("REC", recording, "the recording")->required();

    CLI::App* slots = app.add_subcommand("slots", "list the 52 slots of the EntryTable");
    std::string slotName;
    // Without a NAME the string stays empty, which later selects the full list.
    slots->add_option("NAME", slotName, "print this slot's entry of the slot guide instead");

    std::string demoPng = "demo.png";
    int demoScale = 1;
    CLI::App* demo = app.add_subcommand("demo", "render the built-in demo drawing");
    demo->add_option("-o,--png", demoPng, "the PNG to write")
        ->check(fileName)
        ->capture_default_str();
    demo->add_option("--scale", demoScale, "enlarge the PNG N times")
        ->check(CLI::Range(1, kMaxScale))
        ->capture_default_str();
    // Demo offers neither a time limit nor instruction counting, so those settings keep the values
    // EngineOptions starts with.
    sigma400::host::EngineOptions demoEngine;
    std::string demoEngineName = "native";
    demo->add_option("--engine", demoEngineName, "native, x86, dosbox or dosbox-x, as for run")
        ->type_name("NAME")
        ->check(engineCheck);
    CLI::Option* demoImage =
        demo->add_option("--image", demoEngine.imagePath,
                         "with --engine x86, dosbox or dosbox-x: the image to load");
    CLI::Option* demoDosbox = demo->add_option("--dosbox", demoEngine.dosbox.dosboxPath,
                                               "with --engine dosbox or dosbox-x: the "
                                               "emulator's build with the card");

    CLI::App* dxf = app.add_subcommand(
        "dxf", "turn a DXF drawing into the call script that draws it, or draw it at once");
    std::string dxfFile, dxfOutput;
    dxf->add_option("FILE", dxfFile, "the DXF drawing (ASCII DXF)")->required();
    dxf->add_option("-o,--output", dxfOutput,
                    "the script (default: standard output), or the picture when FILE ends in .png")
        ->check(fileName);
    // Fills the same field as -o of run. Here -o belongs to dxfOutput, so the picture has only the
    // long name.
    dxf->add_option("--png", request.png, "the picture as a 640 x 400 indexed PNG")
        ->check(fileName);
    const RunFlags dxfFlags = addRunOptions(dxf);

    std::vector<std::string_view> commands;
    // The filter that accepts everything is needed: without one, get_subcommands returns only the
    // subcommands already parsed, and nothing has been parsed yet. The views point into names the
    // app owns, and the app outlives the vector.
    for (const CLI::App* c : app.get_subcommands([](CLI::App*) { return true; }))
        commands.push_back(c->get_name());
    // Looks at the raw arguments before CLI11 does. Any status other than 0 ends the program here.
    if (const int status = sigma400::cli::UnknownCommand(argc, argv, commands, std::cerr))
        return status;
    try {
        // Requests for help and the version arrive as exceptions too, and their types derive from
        // ParseError. Their handlers must therefore stand before the one for ParseError, or asking
        // for help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Onto `out`, whose failed write makes the exit status 2.
        return app.exit(e, out, std::cerr);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. The value it returns is CLI11's own code for the
        // error, which is dropped in favour of 2.
        app.exit(e);
        return 2;
    }

    if (*run || *dxf) {
        // The flags must come from the subcommand that was parsed; those of the other one would
        // all read as not given.
        const RunFlags& flags = *run ? runFlags : dxfFlags;
        options.engine.kind = kindOf(engineName);
        options.checkHost = options.checkHost || options.strict;
        using sigma400::host::EngineKind;
        const EngineKind kind = options.engine.kind;
        // Options tied to an engine are tested only now, because a check inside CLI11 sees just
        // its own value and --engine may follow the option it governs.
        if (kind != EngineKind::X86 && *flags.count) {
            std::cerr << "sigma400: --count-instructions needs --engine x86\n";
            return 2;
        }
        if (kind == EngineKind::Native && *flags.image) {
            std::cerr << "sigma400: --image needs --engine x86, dosbox or dosbox-x\n";
            return 2;
        }
        // Either option is enough for a refusal. When both were given, the message names --dosbox.
        if (!sigma400::host::RunsInDos(kind) && (*flags.dosbox || *flags.timeLimit)) {
            std::cerr << "sigma400: " << (*flags.dosbox ? "--dosbox" : "--time-limit")
                      << " needs --engine dosbox or dosbox-x\n";
            return 2;
        }
        if (!sigma400::host::RunsInDos(kind) && *run && *record) {
            std::cerr << "sigma400: --record needs --engine dosbox or dosbox-x: the recording "
                         "driver runs under DOS\n";
            return 2;
        }
        std::string why;
        // Dereferenced without a test because the text has either passed CheckWord or is the
        // default, which parses.
        options.hostMagic = *sigma400::host::ParseWord(magic, &why);
        options.conventionalKb = static_cast<uint16_t>(kb);
        // An empty text means the option was not given, since CheckCrop refuses an empty value;
        // the crop in the request then stays as it was. The result is not tested because the same
        // text has already passed the check.
        if (!crop.empty()) ParseCrop(crop, &request.crop, &why);
        // The line is drawn on standard error, so descriptor 2 decides whether it can show. The
        // options point at this local object, so the commands called below must be done with it
        // when they return.
        sigma400::cli::Progress progress(!quiet && ::isatty(2), std::cerr);
        options.progress = &progress;
        // Whatever the run writes takes the progress line away first.
        if (*dxf)
            return sigma400::cli::DxfCommand(dxfFile, dxfOutput, options, request,
                                             progress.Guarded(out), progress.Guarded(std::cerr));
        return sigma400::cli::RunCommand(script, options, request, std::cin, progress.Guarded(out),
                                         progress.Guarded(std::cerr));
    }
    if (*scriptCommand) return sigma400::cli::ScriptCommand(recording, out, std::cerr);
    if (*slots) {
        if (!slotName.empty()) return sigma400::cli::SlotEntryCommand(slotName, out, std::cerr);
        sigma400::cli::ListSlots(out);
        return 0;
    }
    if (*demo) {
        using sigma400::host::EngineKind;
        demoEngine.kind = kindOf(demoEngineName);
        // The same rules as for a run, tested against the options demo has.
        if (demoEngine.kind == EngineKind::Native && *demoImage) {
            std::cerr << "sigma400: --image needs --engine x86, dosbox or dosbox-x\n";
            return 2;
        }
        if (!sigma400::host::RunsInDos(demoEngine.kind) && *demoDosbox) {
            std::cerr << "sigma400: --dosbox needs --engine dosbox or dosbox-x\n";
            return 2;
        }
        return sigma400::cli::DemoCommand(demoPng, demoScale, demoEngine, std::cerr);
    }
    // One of the branches above has returned by now, as parse() throws when no subcommand is
    // given.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Both calls come before this program opens a file or writes anything.
    sigma400::cli::KeepStandardDescriptorsOpen();
    sigma400::cli::TempFiles::InstallSignalHandlers();
    try {
        // Standard output's buffer is memory too: without it there is no run to make.
        sigma400::cli::DescriptorOutput buffer(1);
        std::ostream out(&buffer);
        int status = 2;
        // The inner try turns an exception into a status while the buffer still exists, so
        // FinishStandardOutput is reached after a failed run too. It receives that status and
        // decides what main returns.
        try {
            status = Main(argc, argv, out);
        } catch (const std::bad_alloc&) {
            std::cerr << "sigma400: out of memory\n";
            status = 2;
        } catch (const std::exception& e) {
            std::cerr << "sigma400: " << e.what() << '\n';
            status = 2;
        }
        return sigma400::cli::FinishStandardOutput(out, buffer, std::cerr, status);
    } catch (const std::bad_alloc&) {
        // Reached when the output buffer cannot be made or memory runs out while the output is
        // being finished.
        std::cerr << "sigma400: out of memory\n";
        return 2;
    }
}
