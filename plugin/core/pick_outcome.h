#pragma once
// How the picking commands end.

#include <cstdint>
#include <string_view>

// A failure or a cancellation: the reason on the command line (a line of its own), then the panel last in use,
// whose status line says it too, in the interface language (`english` is its English wording).
void reportPickFailure(const wchar_t* message, std::string_view english);
// The recognition mode stored for the full panel's next start.
void storeRecognitionMode(std::int64_t mode);
