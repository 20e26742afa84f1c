#include "DocumentFile.h"

#include <QFileInfo>

#include <utility>

void DocumentFile::recorded()
{
    redo_.clear();
    undo_.push_back(current_);
    current_.changed = true;
}

void DocumentFile::undone()
{
    if (undo_.empty())
        return;
    redo_.push_back(std::exchange(current_, undo_.back()));
    undo_.pop_back();
}

void DocumentFile::redone()
{
    if (redo_.empty())
        return;
    undo_.push_back(std::exchange(current_, redo_.back()));
    redo_.pop_back();
}

void DocumentFile::keepSteps(std::size_t undoSteps, std::size_t redoSteps)
{
    while (undo_.size() > undoSteps)
        undo_.pop_front();
    while (redo_.size() > redoSteps)
        redo_.pop_front();
}

namespace {

// One file has one name, however it was reached.
QString samePath(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

}  // namespace

void DocumentFile::cameFrom(const QString &path)
{
    current_ = {samePath(path), false};
}

void DocumentFile::savedTo(const QString &given)
{
    const QString path = samePath(given);
    for (std::deque<Name> *steps : {&undo_, &redo_})
        for (Name &name : *steps)
            if (name.path == path)
                name.changed = true;
    current_ = {path, false};
}
