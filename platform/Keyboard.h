#ifndef PLATFORM_KEYBOARD_H
#define PLATFORM_KEYBOARD_H

// The present state of the Esc key, read from the keyboard's state and not from queued input.
// Tests replace the reader through SetEscapeKeyReader.

#include <functional>

namespace platform {

// True when Esc is held down now (through the installed reader, or the system's by default).
bool EscapeKeyDown();

// Replaces the reader; an empty function restores the system's reader.
void SetEscapeKeyReader(std::function<bool()> reader);

// The system's reader: GetAsyncKeyState on Windows; on other systems the X server's keymap when
// a display is reachable, and "not pressed" otherwise.
bool SystemEscapeKeyDown();

}  // namespace platform

#endif  // PLATFORM_KEYBOARD_H
