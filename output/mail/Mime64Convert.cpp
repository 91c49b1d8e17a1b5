/*
 * Converts between a binary file and Base64 text under a MIME header, in the direction the command
 * line chooses. The entry function sorts the arguments, opens the input and hands the stream to
 * the encoder or the decoder, which closes it. Both read the whole input into memory first. Where
 * the result is to replace the input, it goes to a temporary file in the same folder and is
 * renamed over the input as the last step, so a failure before that leaves the input as it was.
 */
#include "output/mail/Mime64Convert.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kStrFileNotFound = 31304;
// Applies to options and file names separately; further arguments are dropped without a message.
constexpr size_t kMaxArguments = 64;
constexpr int kEncodedLine = 60;

const kv::StringEntry kMime64Texts[] = {{kStrFileNotFound, "Datei nicht gefunden!"}};
const kv::StringRegistrar kMime64Registrar(kMime64Texts);

constexpr char kHelp[] =
    "mime64 infile [outfile] [-option] [-option] etc.\n\nconvert between binary and MIME BASE64 format\n\n"
    "        -e       MIME base64 encode (default is decode)\n        -?       display help message\n\n"
    "if no outfile given, output file replaces infile\n";

// Slash, dot and hyphen belong to tokens, so "application/octet-stream" stays in one piece, while
// colon, semicolon, quote and space separate.
bool IsTokenChar(char c) {
  return c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// A token matches a word when it is a start of the word, case aside.
bool TokenMatches(const std::string& token, const char* word) {
  const std::string w(word);
  // An empty token would otherwise match each word, and one longer than the word cannot be its
  // start: "filename" does not match "name".
  if (token.empty() || token.size() > w.size()) return false;
  return kv::EqualsNoCase(token, w.substr(0, token.size()));
}

// Gives the six-bit value of a Base64 character, 0 to 63, or -1 for other characters, the padding
// '=' among them.
int SixBits(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Tells data from header lines: a single space, colon or hyphen rules a line out, and so does an
// empty line. Padding is allowed here although it carries no bits.
bool IsDataLine(const std::string& line) {
  if (line.empty()) return false;
  for (const char c : line)
    if (c != '=' && SixBits(c) < 0) return false;
  return true;
}

// A file beside `target` that no one else uses; empty when none can be made.
std::string UniqueTempBeside(const std::string& target) {
  // A bare file name has no parent path, so the current folder is named explicitly. Staying in the
  // target's folder keeps the later rename within one file system.
  const fs::path folder = fs::path(target).parent_path();
  std::string pattern = ((folder.empty() ? fs::path(".") : folder) / ".mime64-XXXXXX").string();
  // mkstemp fills in the X characters in place and creates the file. The callers open it again by
  // name, so the descriptor is not needed, but the file must be unlinked if they give up.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

// A name a section asks for: the last part of the path; "." and ".." are no names.
std::string SafeSectionName(const std::string& name) {
  // "parts/data.bin" becomes "data.bin"; a path ending in a slash has no last part and gives an
  // empty name.
  const std::string last = fs::path(name).filename().string();
  return last == "." || last == ".." ? std::string() : last;
}

// The words of a header line: its field name, then each parameter's name and value.
std::vector<std::string> HeaderTokens(const std::string& line) {
  // For example, Content-Type: a/b; name="x.bin" becomes the tokens Content-Type, a/b, name, = and
  // x.bin.
  std::vector<std::string> tokens;
  std::string current;
  for (const char c : line) {
    if (IsTokenChar(c)) {
      current += c;
    } else {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      // The equals sign stays as a token of its own, so that Decode can recognise name, sign and
      // value in a row.
      if (c == '=') tokens.push_back("=");
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// Closes `input` on each path. Returns 0, or 3 when the output cannot be opened, written or
// renamed.
int Encode(std::FILE* input, const std::string& inputName, const std::string& outputArg) {
  const bool replace = outputArg.empty();
  const std::string target = replace ? UniqueTempBeside(inputName) : outputArg;
  std::FILE* out = target.empty() ? nullptr : std::fopen(target.c_str(), "w");
  if (!out) {
    std::printf("Couldn't open %s for output\n", replace ? inputName.c_str() : outputArg.c_str());
    // The temporary file already exists at this point, even though it could not be opened for
    // writing.
    if (replace && !target.empty()) ::unlink(target.c_str());
    std::fclose(input);
    return 3;
  }
  std::string bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, input)) > 0) bytes.append(buffer, got);
  std::fclose(input);
  const std::string name = fs::path(inputName).filename().string();
  std::fprintf(out,
               "Content-Type: application/octet-stream; name=%s\nContent-transfer-encoding: base64\n"
               "Content-Disposition: attachment; filename=%s\n\n",
               name.c_str(), name.c_str());
  // An empty input produces the header alone.
  if (!bytes.empty()) {
    const kv::GlobalMemory source = kv::GlobalMemory::CopyOf(bytes.data(), bytes.size());
    size_t length = 0;
    const kv::GlobalMemory encoded = Base64EncodeGlobal(source, bytes.size(), length, kEncodedLine);
    const std::string text(reinterpret_cast<const char*>(encoded.Data()), encoded ? length : 0);
    // Carriage returns from the encoder are left out, so lines end in a plain newline like those
    // of the header.
    for (const char c : text)
      if (c != '\r') std::fputc(c, out);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', out);
  }
  // Buffered bytes may fail to reach the disk only when flushed, so the flush has to come before
  // the error check, and both before the rename.
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  std::fclose(out);
  if (!written) {
    std::printf("Couldn't open %s for output\n", replace ? inputName.c_str() : outputArg.c_str());
    if (replace) ::unlink(target.c_str());
    return 3;
  }
  if (replace && std::rename(target.c_str(), inputName.c_str()) != 0) {
    ::unlink(target.c_str());
    return 3;
  }
  return 0;
}

// Walks through the lines section by section. Header lines choose the output name and may mark the
// encoding as foreign; the first data line opens the output; a line that cannot be data ends the
// section. Name and replace mode carry over to a following section that names no file.
int Decode(std::FILE* input, const std::string& inputName, const std::string& outputArg) {
  std::string outName = outputArg.empty() ? inputName : outputArg;
  bool replace = outputArg.empty();
  bool replaced = false;
  std::string tempName;  // the section that replaces the input
  bool anyData = false;
  bool firstSection = true;
  std::vector<std::string> lines;
  {
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, input)) > 0) text.append(buffer, got);
    std::fclose(input);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // The last line may lack its newline.
      if (end == std::string::npos) end = text.size();
      std::string one = text.substr(start, end - start);
      if (!one.empty() && one.back() == '\r') one.pop_back();
      lines.push_back(std::move(one));
      start = end + 1;
    }
  }
  // Shared by both loops, so each section goes on where the one before stopped.
  size_t at = 0;
  while (at < lines.size()) {
    bool notBase64 = false;
    int skippedData = 0;
    std::FILE* out = nullptr;
    std::string writing;
    bool sectionHasData = false;
    bool dataEnded = false;
    unsigned bits = 0;
    int bitCount = 0;
    bool sectionEnded = false;
    // The increment also runs for the line that ends a section, so that line is consumed and not
    // read again as a header.
    for (; at < lines.size() && !sectionEnded; ++at) {
      const std::string& current = lines[at];
      if (!sectionHasData) {
        if (!IsDataLine(current)) {
          const std::vector<std::string> tokens = HeaderTokens(current);
          if (tokens.empty()) continue;
          if (TokenMatches(tokens[0], "Content-Type")) {
            // name=value pairs; a quoted value loses its quotes, which separate tokens.
            for (size_t k = 1; k + 2 < tokens.size(); ++k) {
              // Looks for the three tokens name, = and value; two equals signs in a row hold no
              // value.
              if (tokens[k + 1] != "=" || tokens[k + 2] == "=" || !TokenMatches(tokens[k], "name")) continue;
              if (!replace && firstSection) continue;  // the output file argument holds
              const std::string name = SafeSectionName(tokens[k + 2]);
              if (name.empty()) continue;
              // A section named like the input must not overwrite it directly, so it takes the way
              // through the temporary file.
              if (kv::EqualsNoCase(name, inputName)) {
                // Two sections cannot both become the input. The temporary file is dropped and the
                // input keeps its content.
                if (replaced) {
                  if (!tempName.empty()) ::unlink(tempName.c_str());
                  kv::ShowMessage(kv::Format("More than one output file named %s\n", name.c_str()), kv::MB_OK);
                  return 2;
                }
                replace = true;
              } else {
                replace = false;
              }
              outName = name;
            }
          } else if (TokenMatches(tokens[0], "Content-transfer-encoding")) {
            // Assumed foreign until the token base64 turns up on the line; the flag starts afresh
            // with each section.
            notBase64 = true;
            for (size_t k = 1; k < tokens.size(); ++k)
              if (TokenMatches(tokens[k], "base64")) notBase64 = false;
          }
          continue;
        }
        // The first data line.
        if (notBase64) {
          // One line that merely looks like data is tolerated in a section of another encoding,
          // such as a single word of plain text. A second one stops the conversion.
          if (skippedData++ == 0) continue;
          std::printf("Section %s not MIME base64\n", outName.c_str());
          if (!tempName.empty()) ::unlink(tempName.c_str());
          return 3;
        }
        std::printf("Creating %s\n", outName.c_str());
        if (replace) {
          if (!tempName.empty()) ::unlink(tempName.c_str());
          tempName = UniqueTempBeside(inputName);
          writing = tempName;
        } else {
          writing = outName;
        }
        out = writing.empty() ? nullptr : std::fopen(writing.c_str(), "wb");
        if (!out) {
          std::printf("Couldn't open %s for output\n", outName.c_str());
          if (replace && !tempName.empty()) ::unlink(tempName.c_str());
          return 3;
        }
        sectionHasData = true;
        // '+' has the lowest code of the Base64 characters, so a line starting below it, with a
        // space or a quote for instance, ends the section just as an empty line does.
        anyData = true;
      } else if (current.empty() || static_cast<unsigned char>(current[0]) < '+') {
        sectionEnded = true;
        continue;
      }
      // After padding or a foreign character the remaining lines are skipped, though the section's
      // end is still looked for above.
      if (dataEnded) continue;
      for (const char c : current) {
        const int value = SixBits(c);
        if (value < 0) {
          dataEnded = true;
          break;
        }
        // Characters are shifted in six bits at a time and a byte is taken once eight are there.
        // With "TW", 19 and 22 give 1238 in 12 bits; shifted right by 4 that is 77, the letter M,
        // and 4 bits wait for the next character. Older bits left above are removed by the mask.
        bits = (bits << 6) | unsigned(value);
        bitCount += 6;
        if (bitCount >= 8) {
          bitCount -= 8;
          std::fputc(int((bits >> bitCount) & 0xFF), out);
        }
      }
    }
    if (!sectionHasData) break;  // the rest of the text holds no section
    // Bits of a whole character that made no byte: something was cut off.
    if (bitCount >= 6) {
      if (sectionEnded)
        std::printf("Unexpected end of section in %s\nlast few bytes may have been lost\n", outName.c_str());
      else
        std::printf("Unexpected end of file encountered in %s\nlast few bytes may have been lost\n", outName.c_str());
    }
    std::fclose(out);
    if (replace) replaced = true;
    firstSection = false;
  }
  if (!anyData) {
    if (!replace && !outputArg.empty()) ::unlink(outputArg.c_str());
    std::printf("No MIME base64 lines found in %s\n", inputName.c_str());
  }
  // Done after the last section, because an earlier return must leave the input in place.
  if (replaced && !tempName.empty() && std::rename(tempName.c_str(), inputName.c_str()) != 0) {
    ::unlink(tempName.c_str());
    return 3;
  }
  return 0;
}

}  // namespace

// The first plain argument is the program's own name, so the input is files[1] and the output
// files[2]. "mime64 a.bin b.txt -e" gives three files and the option "e"; options may stand
// anywhere.
int Mime64Convert(int argc, const char* const* argv) {
  std::vector<std::string> options;
  std::vector<std::string> files;
  for (int i = 0; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    const std::string argument = argv[i];
    if (!argument.empty() && argument[0] == '-') {
      if (options.size() < kMaxArguments) options.push_back(argument.substr(1));
    } else if (files.size() < kMaxArguments) {
      files.push_back(argument);
    }
  }
  bool encode = false;
  bool help = false;
  for (const std::string& option : options) {
    // The first letter alone decides, so "-encode" works like "-e".
    if (!option.empty() && (option[0] == 'e' || option[0] == 'E')) encode = true;
    if (!option.empty() && option[0] == '?') help = true;
  }
  // Asking for help does not stop the conversion when an input is given as well.
  if (files.size() < 2 || help) std::printf("%s", kHelp);
  if (files.size() < 2) return 0;
  const std::string inputName = files[1];
  const std::string outputArg = files.size() > 2 ? files[2] : std::string();
  // From here the stream belongs to Encode or Decode, which close it.
  std::FILE* input = kv::OpenRegularFileStream(inputName);
  if (!input) {
    kv::ShowMessage(kv::Format("%s %s\n", inputName.c_str(), kv::LoadString(kStrFileNotFound).c_str()), kv::MB_OK);
    return 1;
  }
  return encode ? Encode(input, inputName, outputArg) : Decode(input, inputName, outputArg);
}
