/*
 * Counts the start tags of one name with a state machine whose position is kept in members, so a
 * piece may end at any byte and the next Feed resumes there. Long runs such as text and quoted
 * values are skipped in one search, while names and closing marks are taken byte by byte because
 * they can straddle two pieces. Nothing resets the count or the root name, so one object serves
 * one text, fed in order.
 */
#include "foundation/XmlTagCount.h"

#include <cstring>

namespace kv::xml {

namespace {

bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

constexpr std::string_view kComment = "--";
constexpr std::string_view kData = "[CDATA[";

}  // namespace

// With `name_` "item", "<items>" fails at its fifth character, where the length is no longer below
// 4; "<ite>" still matches here and is turned away by the length comparison in NameEnded.
void StartTagCounter::NameGoesOn(char c) {
  nameMatches_ = nameMatches_ && nameLength_ < name_.size() && name_[nameLength_] == c;
  ++nameLength_;
  if (!rootSeen_ && root_.size() < kLongestName) root_.push_back(c);
}

// Runs at the first byte after the name, so a tag counts even before its ">" has arrived.
void StartTagCounter::NameEnded() {
  rootSeen_ = true;
  if (nameMatches_ && nameLength_ == name_.size()) ++count_;
}

void StartTagCounter::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end) {
    switch (state_) {
      case State::kText: {
        const void* lt = std::memchr(p, '<', size_t(end - p));
        if (!lt) return;
        p = static_cast<const char*>(lt) + 1;
        state_ = State::kMarkup;
        break;
      }
      case State::kMarkup: {
        const char c = *p++;
        seen_.clear();
        nameLength_ = 0;
        nameMatches_ = true;
        if (c == '/') {
          state_ = State::kEndTag;
        } else if (c == '?') {
          state_ = State::kInstruction;
          marks_ = 0;
        } else if (c == '!') {
          state_ = State::kBang;
        } else if (EndsName(c)) {
          // No name at all: nothing that counts, read on to the tag's end.
          state_ = c == '>' ? State::kText : State::kTag;
        } else {
          NameGoesOn(c);
          state_ = State::kName;
        }
        break;
      }
      case State::kBang: {
        seen_.push_back(*p++);
        const std::string_view so(seen_);
        if (so == kComment) {
          state_ = State::kComment;
          marks_ = 0;
        } else if (so == kData) {
          state_ = State::kData;
          marks_ = 0;
        } else if (kComment.substr(0, so.size()) != so && kData.substr(0, so.size()) != so) {
          // "<!DOCTYPE" ends up here at its "D", which begins neither opener. No state leads out
          // again, so later pieces are ignored and the count stands still.
          state_ = State::kRefused;
          return;
        }
        break;
      }
      case State::kName: {
        const char c = *p++;
        if (!EndsName(c)) {
          NameGoesOn(c);
          break;
        }
        NameEnded();
        state_ = c == '>' ? State::kText : State::kTag;
        break;
      }
      case State::kTag: {
        // Up to the tag's end: a ">" inside a quoted value is part of the value.
        while (p < end && *p != '>' && *p != '"' && *p != '\'') ++p;
        if (p == end) return;
        const char c = *p++;
        if (c == '>') {
          state_ = State::kText;
        } else {
          quote_ = c;
          state_ = State::kQuoted;
        }
        break;
      }
      case State::kQuoted: {
        // Only the quote character that opened the value closes it; the other kind is ordinary
        // text inside.
        const void* close = std::memchr(p, quote_, size_t(end - p));
        if (!close) return;
        p = static_cast<const char*>(close) + 1;
        state_ = State::kTag;
        break;
      }
      case State::kEndTag: {
        const void* gt = std::memchr(p, '>', size_t(end - p));
        if (!gt) return;
        p = static_cast<const char*>(gt) + 1;
        state_ = State::kText;
        break;
      }
      case State::kComment:
      case State::kData:
      case State::kInstruction: {
        // Ends at "-->", "]]>" or "?>", each of whose marks may fall into the next piece.
        const char mark = state_ == State::kComment ? '-' : state_ == State::kData ? ']' : '?';
        const int needed = state_ == State::kInstruction ? 1 : 2;
        const char c = *p++;
        // "At least" matters: "]]]>" arrives here with three marks and still ends the character
        // data.
        if (c == '>' && marks_ >= needed) {
          state_ = State::kText;
        } else if (c == mark) {
          ++marks_;
        } else {
          marks_ = 0;
        }
        break;
      }
      case State::kRefused: return;
    }
  }
}

}  // namespace kv::xml
