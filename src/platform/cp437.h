// Code page 437, the character set of the DOS screen and of every file the
// program reads, shown as Unicode on today's terminals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldrix {

// The UTF-8 text of the glyph a DOS screen shows for the byte.
std::string_view Cp437GlyphUtf8(uint8_t ch);
// The UTF-8 text of a string of code page 437 bytes.
std::string Cp437ToUtf8(std::string_view text);
// The room the UTF-8 text of `size` code page 437 bytes may need as
// WriteCp437AsUtf8 writes it.
constexpr size_t Utf8RoomFor(size_t size) { return 3 * size + 1; }
// Writes the UTF-8 text of the code page 437 bytes at `out`, which has
// Utf8RoomFor(text.size()) bytes of room; answers where the text ends.
char* WriteCp437AsUtf8(std::string_view text, char* out);
// The byte whose glyph is the character, or none when code page 437 lacks
// it. Characters below U+0080 stand for their own byte, so a control
// character and its glyph (U+0001 and U+263A "☺") both give 0x01.
std::optional<uint8_t> Cp437FromUnicode(char32_t code_point);

// The name and code of a character a sysop cannot see, or cannot tell from
// a blank or a dash: "a no-break space (U+00A0)", "a NUL byte (0x00)", "a
// tab (0x09)", "a zero-width space (U+200B)", "a soft hyphen (U+00AD)";
// empty for any other character.
std::string InvisibleCharacterText(char32_t code_point);
// The same for a byte of code page 437, told by its glyph: 0xFF is the
// no-break space, while 0xA0 ("á") and 0xAD ("¡") are letters of their own.
std::string InvisibleByteText(uint8_t byte);

// Code page 437 bytes as the wide text of a host's file names (UTF-16 on
// Windows), and back: bytes below 0x80 stay as they are, the bytes above
// become the glyphs of the DOS screen.
std::wstring Cp437ToWide(std::string_view text);
// Answers false, with `*text` unchanged, when a character has no byte above
// 0x7F in code page 437 (the glyphs of control bytes name none in a file name).
bool WideToCp437(std::wstring_view wide, std::string* text);

// "U+20AC": how a message names a character.
std::string CodePointName(char32_t code_point);
// The wide text of the command line or the environment in code page 437. A
// character code page 437 lacks is written as its name in angle brackets
// ("Preis-<U+20AC>.lst", a name no DOS file has), never as another
// character; the first one is answered in `*lacking`, 0 when there is none.
std::string HostTextToCp437(std::wstring_view wide, char32_t* lacking);

}  // namespace keldrix
