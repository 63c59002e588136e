// `sigma400 dxf`: the converter's script written out, or run at once through the same run as
// `sigma400 run`.
#include <cctype>
#include <sstream>

#include "commands.h"
#include "host/dxf/convert.h"
#include "host/files/output_file.h"
#include "host/script/script_source.h"
#include "host/script_run.h"

namespace sigma400::cli {

using namespace sigma400::host;

namespace {

// Compares a lower-cased copy of the last four characters, so "A.PNG" counts and so does a bare
// ".png".
bool EndsInPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char may hold; hence
    // the cast to unsigned char.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

}  // namespace

int DxfCommand(const std::string& file, const std::string& output, RunOptions options,
               OutputRequest request, std::ostream& out, std::ostream& err) {
    std::string scriptOutput = output;
    if (EndsInPng(output)) {
        // Refused before the drawing is converted, so neither picture is written.
        if (!request.png.empty()) {
            err << "sigma400: -o " << output << " and --png " << request.png
                << " both name the picture\n";
            return 2;
        }
        request.png = output;
        // With the name moved to the picture, no script is written: `runs` becomes true and
        // scriptOutput is empty, which skips the writing below.
        scriptOutput.clear();
    }
    const bool runs = !request.png.empty() || !request.planes.empty() || !request.scratch.empty() ||
                      !request.memory.empty() || !request.state.empty() || options.checkHost;

    std::ostringstream script;
    // The script is collected in memory first, so a failed conversion leaves no partial script in
    // the output.
    const dxf::Conversion conversion = dxf::ConvertDxf(file, file, script);
    if (!conversion.ok) {
        err << "sigma400: " << conversion.error << '\n';
        return 2;
    }
    for (const std::string& warning : conversion.warnings) err << warning << '\n';

    const std::string text = script.str();
    // Without a run the script goes to the named file or to `out`. With a run it is written only
    // if a place was named: "-o s.txt --png p.png" gives both, "--png p.png" alone only the
    // picture.
    if (!runs || !scriptOutput.empty()) {
        if (scriptOutput.empty() || scriptOutput == "-") {
            out << text;
        } else {
            const std::string why =
                WriteFileWhole(scriptOutput, std::vector<uint8_t>(text.begin(), text.end()));
            // An empty message means the file was written; a failure ends the command before the
            // run.
            if (!why.empty()) {
                err << "sigma400: cannot write '" << scriptOutput << "': " << why << '\n';
                return 2;
            }
        }
    }
    if (!runs) return 0;

    std::istringstream in(text);
    std::string why;
    // The run reads the same text that was written out, so both outputs come from one conversion.
    std::unique_ptr<ByteSource> source = StreamSource(in, options.spoolLimit, &why);
    if (!source) {
        err << "sigma400: cannot run the script of '" << file << "': " << why << '\n';
        return 2;
    }
    ScriptPlace place;
    place.shownPath = file + " (its script)";
    // No output may take the drawing's place.
    place.scriptFile = file;
    // The picture is what was asked for, not the calls' JSON lines.
    options.reportCalls = false;
    ScriptRun run(*source, place, options, request, err);
    return ExitStatus(run.Whole(out).outcome);
}

}  // namespace sigma400::cli
