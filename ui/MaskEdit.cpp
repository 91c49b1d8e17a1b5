/*
 * Keeps a recorded character position in step with edits made before a protected piece of text,
 * and turns down edits that would reach into it. Keys pass through PreTranslateMessage and OnChar,
 * and messages such as paste, cut and replace through OnWndMsg. Both compare the selection with
 * the mask and move m_nMaskPos before the base class changes the text. A check that succeeds must
 * therefore be followed by exactly that change, or the position drifts.
 */
#include "ui/MaskEdit.h"

#include "platform/Text.h"
#include "platform/ui/Clipboard.h"

IMPLEMENT_DYNAMIC(CMaskEdit, CEdit)

namespace {

// The text as characters (code points), line breaks as "\r\n".
std::u32string Chars(const std::string& utf8) {
  std::u32string out;
  for (size_t pos = 0; pos < utf8.size();) out.push_back(kv::DecodeUtf8(utf8, pos));
  return out;
}

// The high bit tells that the key is down at this moment.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

CMaskEdit::CMaskEdit() = default;
CMaskEdit::~CMaskEdit() = default;

// Neither setter looks at the window's text; the caller has to set mask, position and text so that
// they agree.
void CMaskEdit::SetMask(const std::string& mask) { m_strMask = mask; }
void CMaskEdit::SetMaskPos(int pos) { m_nMaskPos = pos; }
int CMaskEdit::GetMaskPos() const { return m_nMaskPos; }

// Counts characters, not UTF-8 bytes, to match the selection positions it is added to and compared
// with.
int CMaskEdit::MaskLength() const { return int(Chars(m_strMask).size()); }

// With the mask at 10 and 4 long, the selection 8 to 14 meets T1, a caret at 12 T2 and the
// selection 8 to 12 T3. A caret at 10 or 14 meets none, so text can go in right before or after
// the mask.
bool CMaskEdit::TouchesMask(int s, int e) const {
  const int p = m_nMaskPos, n = MaskLength();
  if (p >= s && e >= p + n) return true;  // T1: covers the whole mask
  if (p < s && s < p + n) return true;    // T2: starts inside it
  if (p < e && e < p + n) return true;    // T3: ends inside it
  return false;
}

BOOL CMaskEdit::Refuse() {
  MessageBeep(0xFFFFFFFF);
  return FALSE;
}

BOOL CMaskEdit::CanInsert(int count) {
  int s, e;
  GetSel(s, e);
  if (TouchesMask(s, e)) return Refuse();
  // New text replaces the selection: with the mask at 10, typing one character over 2 to 5 gives
  // 10 + 1 + 2 - 5 = 8. A caret right at the mask pushes it along too.
  if (m_nMaskPos >= s) m_nMaskPos = m_nMaskPos + count + s - e;
  return TRUE;
}

BOOL CMaskEdit::CanDeleteForward() {
  int s, e;
  GetSel(s, e);
  // A caret right before the mask passes T1 to T3, yet Delete would take the mask's first
  // character.
  if (s == m_nMaskPos) return Refuse();
  if (TouchesMask(s, e)) return Refuse();
  if (m_nMaskPos < s) return TRUE;
  const std::u32string text = Chars(GetWindowText());
  int removed;
  if (e > s)
    removed = e - s;
  else if (size_t(s) >= text.size())
    removed = 0;  // nothing after the caret: nothing goes
  else
    removed = text[size_t(s)] == U'\r' ? 2 : 1;
  m_nMaskPos -= removed;
  return TRUE;
}

BOOL CMaskEdit::CanBackspace() {
  int s, e;
  GetSel(s, e);
  if (s == 0) return Refuse();
  // A caret right behind the mask passes T1 to T3, yet Backspace would take its last character.
  if (e == m_nMaskPos + MaskLength()) return Refuse();
  if (TouchesMask(s, e)) return Refuse();
  if (m_nMaskPos < s) return TRUE;
  const std::u32string text = Chars(GetWindowText());
  int removed;
  if (e > s)
    removed = e - s;
  else
    removed = size_t(s - 1) < text.size() && text[size_t(s - 1)] == U'\n' ? 2 : 1;
  m_nMaskPos -= removed;
  return TRUE;
}

int CMaskEdit::InsertedLength(const std::string& text) const {
  std::u32string t = Chars(text);
  const bool multi = GetStyle() & ES_MULTILINE;
  int n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char32_t c = t[i];
    if (c == U'\r' || c == U'\n') {
      if (!multi) break;  // a single-line edit takes the first line only
      if (c == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n') ++i;
      // A lone \r or \n counts two as well, so "a\nb" gives 4 in a multi-line edit.
      n += 2;
      continue;
    }
    ++n;
  }
  return n;
}

void CMaskEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  BOOL ok = TRUE;
  if (GetStyle() & ES_READONLY) {
    ok = TRUE;  // the edit changes nothing and beeps itself
  } else if (ch == 8) {
    ok = CanBackspace();
  } else if (ch == 13) {
    // Only a multi-line edit turns the carriage return into a line break.
    if (GetStyle() & ES_MULTILINE) ok = CanInsert(2);
  } else if (ch >= 0x20 && ch != 0x7F) {
    ok = CanInsert(1);
  }
  // Other control characters become the edit's clipboard and undo commands, which
  // are checked in OnWndMsg.
  if (ok) CEdit::OnChar(ch, repeat, flags);
}

void CMaskEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags) { CEdit::OnKeyDown(vk, repeat, flags); }

void CMaskEdit::OnSysChar(UINT ch, UINT repeat, UINT flags) { CEdit::OnSysChar(ch, repeat, flags); }

BOOL CMaskEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const WPARAM key = msg->wParam;
    if (key == 'V' && Held(VK_CONTROL)) return TRUE;
    if (key == VK_INSERT && Held(VK_SHIFT)) return TRUE;
    if (key == 'X' && Held(VK_CONTROL)) return TRUE;
    // Shift+Delete cuts; it is refused like Ctrl+X.
    if (key == VK_DELETE && Held(VK_SHIFT)) return TRUE;
    // CanDeleteForward also moves the position, so it is asked last, once it is clear that the key
    // is a plain Delete in a writable edit.
    if (key == VK_DELETE && !(GetStyle() & ES_READONLY) && !CanDeleteForward()) return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

BOOL CMaskEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const bool readOnly = GetStyle() & ES_READONLY;
  switch (message) {
    case WM_PASTE: {
      if (readOnly) break;
      const int k = InsertedLength(kv::GetClipboardText());
      if (k == 0) break;
      if (!CanInsert(k)) {
        *result = 0;
        return TRUE;
      }
      break;
    }
    case EM_REPLACESEL: {
      if (readOnly) break;
      // A null or empty text still removes the selection, so the check runs with 0 too.
      const int k = lParam ? InsertedLength(reinterpret_cast<const char*>(lParam)) : 0;
      if (!CanInsert(k)) {
        *result = 0;
        return TRUE;
      }
      break;
    }
    case WM_CUT:
    case WM_CLEAR: {
      if (readOnly || (message == WM_CUT && (GetStyle() & ES_PASSWORD))) break;
      int s, e;
      GetSel(s, e);
      if (s == e) break;
      if (TouchesMask(s, e)) {
        Refuse();
        *result = 0;
        return TRUE;
      }
      // A selection behind the mask leaves the position as it is.
      if (e <= m_nMaskPos) m_nMaskPos -= e - s;
      break;
    }
    case WM_UNDO:
    case EM_UNDO:
      // Undoing could put back or take away anything, the mask included.
      Refuse();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CEdit::OnWndMsg(message, wParam, lParam, result);
}
