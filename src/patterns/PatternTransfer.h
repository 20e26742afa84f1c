#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "PatternFormat.h"

#include <string>

class Progress;
namespace universe {
class EditableUniverse;
}

// Reading and writing the universe as a pattern file. Each returns an empty
// string on success and otherwise the message to show the user; a refused
// file leaves the universe exactly as it was. A save that succeeded but could
// not keep the replaced file's owner says so in its message.
// A long read reports to `progress`, which can cancel it: then *cancelled is
// set, nothing is said and the universe stays as it was.
QString ReadPattern(universe::EditableUniverse &universe, const QString &path, Progress *progress = nullptr,
                    bool *cancelled = nullptr);
QString WritePattern(const universe::EditableUniverse &universe, const QString &path);

// ReadPattern in two halves, for a read in the background: the file read and
// checked on any thread, the universe not touched...
struct PatternRead {
    QString message;  // the message of a refused file; empty otherwise
    bool cancelled = false;
    std::vector<pattern::Cell> cells;
};
PatternRead readPatternCells(const QString &path, Progress *progress = nullptr);
// ...and then, on the universe's thread, the pattern read put in; the
// message of one refused. A cancelled read changes nothing.
QString putPattern(universe::EditableUniverse &universe, const PatternRead &read);

// A pattern in any of the formats the reader knows, as pasted from the clipboard.
QString readPatternText(universe::EditableUniverse &universe, const QByteArray &text);
// The same reading and refusals, the cells read given back for a paste at a
// chosen place instead of replacing the universe.
QString readPatternTextCells(const QByteArray &text, std::vector<pattern::Cell> &cells);
// The live cells of the processed square as RLE, the format other programs read.
QByteArray copyPatternAsRle(const universe::EditableUniverse &universe);
// The same cells as a plaintext picture (".cells").
QByteArray copyPatternAsPlaintext(const universe::EditableUniverse &universe);

// Writes `bytes` as the file at `path` as Save writes a pattern: the old file
// stays as it was unless the whole new one is written.
QString writeFile(const QString &path, const std::string &bytes);
