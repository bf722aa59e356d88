#include "platform/KeyTable.h"

#include <utility>

namespace pictova::KeyTable {

namespace {

// {stored key code, evdev code}. The X key code is the evdev code plus 8.
constexpr std::pair<int, int> kRows[] = {
    // letters
    {0x00, 30},  {0x0B, 48}, {0x08, 46}, {0x02, 32}, {0x0E, 18}, {0x03, 33}, {0x05, 34},  // A B C D E F G
    {0x04, 35},  {0x22, 23}, {0x26, 36}, {0x28, 37}, {0x25, 38}, {0x2E, 50}, {0x2D, 49},  // H I J K L M N
    {0x1F, 24},  {0x23, 25}, {0x0C, 16}, {0x0F, 19}, {0x01, 31}, {0x11, 20}, {0x20, 22},  // O P Q R S T U
    {0x09, 47},  {0x0D, 17}, {0x07, 45}, {0x10, 21}, {0x06, 44},                          // V W X Y Z
    // digits of the main block
    {0x12, 2},   {0x13, 3},  {0x14, 4},  {0x15, 5},  {0x17, 6},  {0x16, 7},  {0x1A, 8},   // 1 2 3 4 5 6 7
    {0x1C, 9},   {0x19, 10}, {0x1D, 11},                                                  // 8 9 0
    // punctuation
    {0x1B, 12},  {0x18, 13}, {0x21, 26}, {0x1E, 27}, {0x29, 39}, {0x27, 40},  // - = [ ] ; '
    {0x32, 41},  {0x2A, 43}, {0x2B, 51}, {0x2F, 52}, {0x2C, 53},              // ` \ , . /
    {0x0A, 86},                                                             // the extra key of ISO boards
    // editing and navigation
    {0x24, 28},  {0x30, 15}, {0x31, 57}, {0x33, 14}, {0x35, 1},   // Return Tab Space Backspace Escape
    {0x75, 111}, {0x72, 110},                                      // forward Delete, Insert (Help)
    {0x73, 102}, {0x77, 107}, {0x74, 104}, {0x79, 109},            // Home End PageUp PageDown
    {0x7B, 105}, {0x7C, 106}, {0x7D, 108}, {0x7E, 103},            // Left Right Down Up
    // function keys
    {0x7A, 59},  {0x78, 60}, {0x63, 61}, {0x76, 62}, {0x60, 63}, {0x61, 64}, {0x62, 65},  // F1-F7
    {0x64, 66},  {0x65, 67}, {0x6D, 68}, {0x67, 87}, {0x6F, 88},                          // F8-F12
    {0x6A, 186}, {0x40, 187}, {0x4F, 188}, {0x50, 189}, {0x5A, 190},                      // F16-F20
    // Print Screen, Scroll Lock and Pause take the codes of the keys in their
    // place on the other boards, F13 to F15 (which PC boards lack).
    {0x69, 99},  {0x6B, 70}, {0x71, 119},
    // keypad
    {0x52, 82},  {0x53, 79}, {0x54, 80}, {0x55, 81}, {0x56, 75}, {0x57, 76}, {0x58, 77},  // 0-6
    {0x59, 71},  {0x5B, 72}, {0x5C, 73},                                                  // 7-9
    {0x41, 83},  {0x43, 55}, {0x45, 78}, {0x4B, 98}, {0x4C, 96}, {0x4E, 74},  // . * + / Enter -
    {0x51, 117}, {0x5F, 121},                                                 // = ,
    // keys of Japanese boards
    {0x5D, 124}, {0x5E, 89}, {0x66, 123}, {0x68, 122},  // Yen, Ro, Eisu, Kana
    // media keys
    {0x48, 115}, {0x49, 114}, {0x4A, 113},  // volume up, volume down, mute
    {0x6E, 127},  // the context-menu key
};

// Second keys for one stored code: {stored key code, evdev code}. Most
// boards send Print Screen as SysRq, some as Print.
constexpr std::pair<int, int> kAlternates[] = {
    {0x69, 210},
};

constexpr int kXOffset = 8;

}  // namespace

std::optional<int> xKeycode(long long keyCode) {
    for (const auto& [code, evdev] : kRows)
        if (code == keyCode) return evdev + kXOffset;
    return std::nullopt;
}

std::optional<int> alternateXKeycode(long long keyCode) {
    for (const auto& [code, evdev] : kAlternates)
        if (code == keyCode) return evdev + kXOffset;
    return std::nullopt;
}

std::optional<int> keyCode(int xKeycode) {
    const int evdev = xKeycode - kXOffset;
    if (evdev <= 0) return std::nullopt;
    for (const auto& [code, e] : kRows)
        if (e == evdev) return code;
    for (const auto& [code, e] : kAlternates)
        if (e == evdev) return code;
    return std::nullopt;
}

}  // namespace pictova::KeyTable
