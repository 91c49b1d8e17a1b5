#pragma once
// Whether a sheet is being rendered onto a print target or into the output bitmap. The
// print manager raises the flag around that rendering; page objects that draw a side pass
// it on as the output flag of CDrawObj::Draw. User-interface thread only.
namespace kv {

bool IsRenderingForOutput();
void SetRenderingForOutput(bool rendering);

// Whether the print dialog is open; it raises the flag while it shows. Scaled drawing of
// single-line texts keeps their frames then instead of measuring them again.
bool IsPrintDialogOpen();
void SetPrintDialogOpen(bool open);

// Raises the flag while it lives and puts back what it was.
class OutputRenderingScope {
 public:
  OutputRenderingScope() : previous_(IsRenderingForOutput()) { SetRenderingForOutput(true); }
  ~OutputRenderingScope() { SetRenderingForOutput(previous_); }
  OutputRenderingScope(const OutputRenderingScope&) = delete;
  OutputRenderingScope& operator=(const OutputRenderingScope&) = delete;

 private:
  bool previous_;
};

}  // namespace kv
