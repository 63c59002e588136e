// Every script the command's tests run through RunScript also runs on the x86 engine, in a
// copy of the test's folder, and must leave the same exit status, standard output and error,
// and the same files byte for byte. The two engines differ by design only in LoadEntry's
// resident size and the EntryTable's offset (in the first JSON line) and in the image's own
// block of a memory dump.
#include <regex>

#include "cli_fixture.h"

namespace sigma400::host::test {

namespace {

fs::path ImageBesideTheCommand() {
    return fs::path(SIGMA400_BINARY).parent_path() / "sigma400.drv";
}

// The options a script runs with on both engines: not those that pick an engine or leave
// the memory too small for the real image, which is larger than the native one.
bool ForBothEngines(const std::string& options) {
    return options.find("--engine") == std::string::npos &&
           options.find("--image") == std::string::npos &&
           options.find("--count-instructions") == std::string::npos &&
           options.find("--conventional-kb") == std::string::npos &&
           fs::exists(ImageBesideTheCommand());
}

struct FirstLine {
    std::string normalised;  // without the resident size and the EntryTable's offset
    long resident = -1;
    long imageSegment = -1;
};

FirstLine Normalise(const std::string& out) {
    FirstLine f;
    const size_t end = out.find('\n');
    const std::string first = out.substr(0, end);
    std::smatch m;
    static const std::regex result("\"slot\":\"LoadEntry\",\"result\":([0-9]+)");
    static const std::regex table("\"entryTable\":\\{\"segment\":([0-9]+),\"offset\":[0-9]+\\}");
    std::string line = first;
    if (std::regex_search(first, m, result)) {
        f.resident = std::stol(m[1]);
        line = std::regex_replace(line, result, "\"slot\":\"LoadEntry\",\"result\":R");
    }
    if (std::regex_search(first, m, table)) {
        f.imageSegment = std::stol(m[1]);
        line = std::regex_replace(line, table, "\"entryTable\":{\"segment\":$1,\"offset\":O}");
    }
    f.normalised = line + (end == std::string::npos ? "" : out.substr(end));
    return f;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

Outcome Cli::RunInTwin(const fs::path& twin, const std::string& name, const std::string& options,
                       const std::string& engine) const {
    std::string twinOptions = options;
    for (size_t at; (at = twinOptions.find(dir.string())) != std::string::npos;)
        twinOptions.replace(at, dir.string().size(), twin.string());
    const std::string command = "cd " + Quote(twin.string()) + " && " + SIGMA400_BINARY + " run " +
                                Quote(name) + " " + twinOptions + " " + engine +
                                " </dev/null >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.exited = WIFEXITED(raw);
    o.status = o.exited ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(twin / ".stdout");
    o.err = Slurp(twin / ".stderr");
    fs::remove(twin / ".stdout");
    fs::remove(twin / ".stderr");
    for (size_t at; (at = o.err.find(twin.string())) != std::string::npos;)
        o.err.replace(at, twin.string().size(), dir.string());
    return o;
}

Outcome Cli::RunOnBothEngines(const std::string& name, const std::string& options) const {
    const bool both = ForBothEngines(options);
    const fs::path twin = dir.string() + "-x86";
    bool copied = both;
    if (both) {
        std::error_code ec;
        fs::remove_all(twin, ec);
        fs::copy(dir, twin, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        copied = !ec;  // a folder with devices or links that cannot be copied is left out
    }
    const Outcome native = Sigma("run " + Quote(name) + " " + options);
    CheckOnDosbox(name, options, native);
    if (!copied) {
        std::error_code ec;
        fs::remove_all(twin, ec);
        return native;
    }

    const Outcome x86 = RunInTwin(twin, name, options, "--engine x86");
    const int status = x86.status;
    const std::string& out = x86.out;
    const std::string& err = x86.err;

    const std::string where = "on the x86 engine, `run " + name + " " + options + "`: ";
    const FirstLine a = Normalise(native.out), b = Normalise(out);
    EXPECT_EQ(native.status, status) << where << "exit status";
    EXPECT_EQ(a.normalised, b.normalised) << where << "standard output";
    // With `-o -` and the like the JSON lines go to standard error.
    EXPECT_EQ(Normalise(native.err).normalised, Normalise(err).normalised)
        << where << "standard error";
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), dir);
        std::string x = Slurp(entry.path());
        std::string y = Slurp(twin / relative);
        if (!fs::exists(twin / relative)) {
            ADD_FAILURE() << where << relative << " is not written";
            continue;
        }
        if (x.size() == (1u << 20) && y.size() == x.size() && a.imageSegment > 0 &&
            a.imageSegment == b.imageSegment) {
            // A memory dump: the image's block holds different code.
            const size_t from = (static_cast<size_t>(a.imageSegment) - 1) * 16;
            const size_t to = (static_cast<size_t>(a.imageSegment) +
                               static_cast<size_t>(std::max(a.resident, b.resident)) + 1) *
                              16;
            for (size_t i = from; i < to && i < x.size(); ++i) x[i] = y[i] = 0;
        }
        EXPECT_TRUE(x == y) << where << relative << " differs";
    }
    for (const auto& entry : fs::recursive_directory_iterator(twin)) {
        if (entry.is_regular_file() && !fs::exists(dir / fs::relative(entry.path(), twin)))
            ADD_FAILURE() << where << fs::relative(entry.path(), twin) << " is written only there";
    }
    fs::remove_all(twin);
    return native;
}

}  // namespace sigma400::host::test
