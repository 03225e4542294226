#pragma once
// The profile reader: the sample lines of a dive's text file (its copy in `dbtxt`) into the
// viewer's channels. A plain parser over the file's bytes; the window shows the messages it
// returns and the channel boxes it marks.
//
// The section starts after the keyword "Profile" (searched within the first 10,000 bytes); every
// following line ended by CR with at least three commas is one sample, parsed into the next
// position from 4 on; the section ends at "End", after 32,100 lines, at the end of the file or
// at a value the channels cannot hold, always keeping the samples read so far.

#include "viewer/ProfileChannels.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace marlune {

inline constexpr int ProfileKeywordBudget = 10000;   // bytes searched for the keyword
inline constexpr int ProfileLineLimit = 32100;        // lines of one section
inline constexpr int ProfileFirstPosition = 4;
inline constexpr int ProfileMaxCommas = 40;           // fields 0 to 40 of a line

inline constexpr char ProfileMsgBadFile[] = "bad file - delete record and try another";
inline constexpr char ProfileMsgEndOfFile[] = "end of file unexpected";
inline constexpr char ProfileMsgTooManyParameters[] = "Errors - Too many parameter  !";

// What the reader shows or hides on the window: the channel boxes Check1 to Check14 it makes
// visible (it never hides one) and the panel covers Frame4(0), (2) and (5) it hides.
struct ProfileShows {
    std::array<bool, 15> check{};          // index 1 to 14
    std::array<bool, 6> frame4Hidden{};    // index 0 to 5
};

enum class ProfileEnd {
    EndMarker,     // a field held "End"
    NoKeyword,     // the keyword budget ran out (no message)
    EndOfFile,     // the file ended first ("end of file unexpected")
    MissingFile,   // no such file ("bad file ...", badfile 1)
    Stopped,       // the file could not be opened, or a value or a line the channels cannot
                   // hold: the reading ends quietly with the samples so far
    Cancelled      // the yield callback asked to stop
};

struct ProfileReadOptions {
    bool feet = false;            // DisplayUnits is "Feet": feet, psi and Fahrenheit
    int yieldEveryLines = 2000;   // lines between two calls of `yield`
    // Called every `yieldEveryLines` lines of the section (the window lets its events run
    // there); returning false cancels the reading.
    std::function<bool()> yield;
};

struct ProfileReadResult {
    ProfileEnd end = ProfileEnd::NoKeyword;
    bool badfile = false;
    QStringList messages;   // the message boxes to show, in order (OK button, default title)
    QByteArray trace;       // the content of the trace file test.txt
    ProfileShows shows;
    int sampleLines = 0;    // sample lines parsed
};

// Reads the profile section of `file` into `channels` (and its `samplecount`).
ProfileReadResult readProfile(const QByteArray &file, ProfileChannels &channels,
                              const ProfileReadOptions &options = {});

// Reads programFolder/dbtxt/`dbtxtfile`. A missing file, or a name that is not a plain file name
// (a folder separator or ".."), gives the "bad file" message and badfile; otherwise the trace
// replaces programFolder/test.txt through the safe writer (a link of that name is replaced, never
// written through), when it can be: a trace that cannot be written never stops the reading.
ProfileReadResult readProfileFile(const QString &programFolder, const QString &dbtxtfile,
                                  ProfileChannels &channels,
                                  const ProfileReadOptions &options = {});

} // namespace marlune
