// Position setup from FEN text.
#pragma once

namespace quandrel {

inline constexpr const char* sfen = "rnbqkbnr/pppppppp/////PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Replaces the position with the one the text describes. A text that does not describe
// a usable position (bad characters, overfull ranks, too many ranks, over-long fields,
// a colour without exactly one king, a pawn on the first or last rank) is rejected as a
// whole: the position stays as it was and the result is false.
bool _parse_fen(const char* text);

}  // namespace quandrel
