/*
 * Builds the shell commands the tests run, captures what they leave and decodes the pictures they
 * draw. Sigma and Shell both compose a line that first changes into the test's folder and sends
 * output to hidden files there, then hand it to Execute, which turns the wait status and those
 * files into an Outcome. The capture files have fixed names, so one folder serves one command at a
 * time. RunScript goes through RunOnBothEngines instead.
 */
#include "cli_fixture.h"

namespace sigma400::host::test {

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<Json> Outcome::Lines() const {
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void Cli::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "sigma400-cli-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
}

void Cli::TearDown() {
    fs::remove_all(dir);
}

fs::path Cli::Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = Path(name);
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a command reads it.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string Cli::Read(const std::string& name) const {
    return Slurp(Path(name));
}

Outcome Cli::Sigma(const std::string& args, const std::string& input,
                   const std::string& redirects) const {
    const fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    std::ofstream(in, std::ios::binary) << input;
    // The shell applies redirections from left to right. When `redirects` sends output elsewhere,
    // .stdout is still created but stays empty, and so does the Outcome's text.
    const std::string command = "cd " + Quote(dir.string()) + " && " + SIGMA400_BINARY + " " +
                                args + " <" + Quote(in.string()) + " >" + Quote(out.string()) +
                                " 2>" + Quote(err.string()) + " " + redirects;
    const Outcome o = Execute(command);
    fs::remove(in);
    return o;
}

Outcome Cli::Shell(const std::string& text) const {
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    // The braces put the whole text under one set of redirections, and the newline before the
    // closing one ends a last command that has no semicolon.
    const std::string command = "cd " + Quote(dir.string()) + " && S=" + Quote(SIGMA400_BINARY) +
                                " && { " + text + "\n} </dev/null >" + Quote(out.string()) + " 2>" +
                                Quote(err.string());
    return Execute(command);
}

Outcome Cli::Execute(const std::string& command) const {
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.exited = WIFEXITED(raw);
    // WEXITSTATUS has a meaning only after a normal exit.
    o.status = o.exited ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(out);
    o.err = Slurp(err);
    // Removed once read, so that the captures are not among the files CheckOnEmulator copies and
    // compares.
    fs::remove(out);
    fs::remove(err);
    return o;
}

Outcome Cli::RunScript(const std::string& script, const std::string& options,
                       const std::string& name) const {
    Write(name, script);
    return RunOnBothEngines(name, options);
}

Png Cli::ReadPng(const std::string& name) const {
    Png result;
    const std::string bytes = Read(name);
    // A missing file reads as empty and ends here too, giving a picture of width 0.
    if (bytes.size() < 8) return result;
    struct Source {
        const std::string* bytes;
        size_t at;
    } source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng, the truncation below included, jumps back here and yields an empty
    // picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Png{};
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
        auto* src = static_cast<Source*>(png_get_io_ptr(p));
        if (src->at + n > src->bytes->size()) png_error(p, "truncated");
        std::copy_n(src->bytes->data() + src->at, n, out);
        src->at += n;
    });
    png_read_info(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    png_set_packing(png);  // one byte per index, whatever the bit depth
    // Puts the unpacking into effect before rows are read: a 640-pixel row at 4 bits then fills
    // 640 bytes, not 320, as the index buffer expects.
    png_read_update_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    // Copied now because the palette belongs to the info struct destroyed below.
    result.palette.assign(palette, palette + colours);
    result.index.resize(static_cast<size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
        png_read_row(png, result.index.data() + static_cast<size_t>(y) * result.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

}  // namespace sigma400::host::test
