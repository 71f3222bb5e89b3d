#pragma once

#include "common/text.h"
#include "platform/regex/component_runtime.h"

// A regular-expression run over a Text, through the scripting regular-expression object. Texts cross into the
// object as UTF-16 and come back as GB18030. No operation reports a failure: a failed step gives an empty
// text or a count of 0.
class RegexMatcher
{
public:
    RegexMatcher() = default;
    ~RegexMatcher();
    // Shares the source's expression object and match collection; holds its own copy of the subject.
    RegexMatcher(const RegexMatcher& other);
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    // Runs pattern over subject. Letters ignore case unless caseSensitive; with multiline, ^ and $ also match
    // next to line feeds; with global, every match is found, otherwise only the first. True when the run
    // left a match collection (also an empty one); false when the object could not be made or refused the
    // pattern. Either way the previous objects are dropped and the subject replaced.
    bool Create(const Text& pattern, const Text& subject, bool caseSensitive = false, bool multiline = true,
                bool global = true);

    // The expression's pattern; empty before a Create that made the object.
    Text GetPattern() const;
    // The subject with every match (or the first, without global) replaced; $1, $& and $$ are expanded.
    Text ReplaceMatches(const Text& replacement = Text()) const;
    int GetMatchCount() const;
    // The text of match number match (from 1); empty when there is none. When position is given it receives
    // the byte offset where that text is found in the subject, searching from the match's start, or -2.
    Text GetMatchText(int match, int* position = nullptr) const;
    // The text of group number group (from 1) of match number match; empty when either does not exist or the
    // group took no part. position as for GetMatchText.
    Text GetSubMatchText(int match, int group, int* position = nullptr) const;
    // The number of groups of the first match; 0 when there is no match.
    int GetSubMatchCount() const;

private:
    ObjectRef MatchObject(int match) const;
    int FindInSubject(const Text& text, const ObjectRef& matchObject) const;

    ObjectRef expression_;
    ObjectRef matches_;
    Text subject_;
};
