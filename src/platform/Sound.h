#pragma once
// Event sounds of the desktop's sound theme (libcanberra). Silent when no
// sound server runs.

namespace pictova::Sound {

// The short sound played after a capture.
void playCapture();

}  // namespace pictova::Sound
