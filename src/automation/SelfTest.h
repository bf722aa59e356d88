#pragma once
// The self-test: a headless run of the picture pipelines inside the ordinary
// application, started by the environment variable PICTOVA_SELFTEST. The
// folder the variable names receives the pictures; every observation is
// logged on a line that begins "SELFTEST ", and the last one is
// "SELFTEST done".
//
// The run works on a library folder and a settings file of its own in the
// private temporary folder, so that nothing it does (or a crash half-way)
// can touch the user's captures or preferences. Main thread only.

namespace pictova::SelfTest {

// False, doing nothing, when PICTOVA_SELFTEST is not set. Otherwise runs every
// check synchronously and returns true; the caller then ends the process.
bool runIfAsked();

}  // namespace pictova::SelfTest
