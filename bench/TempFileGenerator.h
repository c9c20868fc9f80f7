#ifndef BENCH_TEMPFILEGENERATOR_H
#define BENCH_TEMPFILEGENERATOR_H

// Large, realistic JWC_TEMP.TXT files for the benchmarks, made the same way for the same seed on
// every machine (the random numbers come from std::mt19937_64, whose sequence is fixed, and are
// turned into values by plain integer arithmetic, never by a library distribution).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The lines of a temp file as the host writes it for a large selection: the header (drawing
// file, axis angle, scales, sheet size, the ten text kinds, area), the tables of 16 layer groups
// by 16 layers with names, 99 indicated points, then entity lines mixed as in a real drawing:
// mostly plain lines, then texts in Japanese, circles and arcs, solids, points and marks,
// dimensions, polylines and the attribute lines between them. Exactly `lines` lines (at least the
// header's).
std::vector<std::u16string> GenerateSelection(std::size_t lines, std::uint64_t seed);

// A header followed by `curves` polylines of `perCurve` lines each ("pl", the lines, "#"), with a
// colour or line-type change now and then between polylines.
std::vector<std::u16string> GeneratePolylines(int curves, int perCurve, std::uint64_t seed);

// The header alone with the given number of indicated points (1 to 99), as the host writes it for
// a mode run of the line tool.
std::vector<std::u16string> GeneratePoints(int points, std::uint64_t seed);

enum class FileEncoding { Cp932, Utf8WithMark };

// Writes lines to path with CR LF after each, in code page 932 without a mark or in UTF-8 with
// one (through the platform's own saving code). True when the file was written in full.
bool WriteTempFile(const std::string& path, const std::vector<std::u16string>& lines,
                   FileEncoding encoding);

}  // namespace bench

#endif  // BENCH_TEMPFILEGENERATOR_H
