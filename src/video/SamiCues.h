#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// SAMI read by the program itself: mpv's own reader refuses files that do
// not start exactly with "<SAMI>" and shows every language class in turn.
namespace video {

struct TSamiCue {
    int StartMs = 0;
    int EndMs = 0;
    QString Text; // lines separated by '\n'
};

struct TSamiCues {
    QString LanguageClass; // empty when the file names none
    std::vector<TSamiCue> Cues;
};

// A cue without a following SYNC of its class stays up this long.
constexpr int LastSamiCueMs = 5000;

// The cues of one language class: a Korean one (KRCC, or any class whose
// lang is Korean) when the file defines one, else the first class defined,
// else the first one used. Tolerant of leading blanks, any letter case,
// missing end tags, &nbsp; and other entities, <br> and <font>.
TSamiCues ParseSami(const QString& text, std::size_t maxCues);

// The cues as SubRip text, which mpv reads from memory.
QByteArray SubRipText(const std::vector<TSamiCue>& cues);

} // namespace video
