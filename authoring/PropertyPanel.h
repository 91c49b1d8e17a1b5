#pragma once
// What every property panel of the authoring managers shares: a child dialog without
// caption or buttons that a details pane creates on first use and shows one object at a
// time. Showing another object (or none) applies the pending edits of the one shown,
// unless told to discard them; Apply writes and saves the edits and, when asked, tells
// the frame of the host so that its tree and list follow.
#include "platform/ui/Dialog.h"

class CFrameWnd;

class CPropertyPanel : public CDialog {
  DECLARE_DYNAMIC(CPropertyPanel)

 public:
  explicit CPropertyPanel(UINT templateId) : CDialog(templateId) {}
  // Each panel destroys its window in its own destructor, while it can still let go of
  // its object.
  ~CPropertyPanel() override = default;

  // Makes the panel's window, hidden, as a child of its host.
  BOOL CreatePanel(CWnd* host) { return Create(m_nIDTemplate, host); }
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  // The object shown, or null; the panel never owns it. A pane that hosts panels by class
  // name shows objects through these two.
  virtual void ShowObject(CObject* object, bool discard) = 0;
  virtual CObject* GetShownObject() const = 0;
  // Reads, checks and saves the edits; with `notify` the frame hears of the change.
  // False when nothing was saved.
  virtual bool Apply(bool notify) = 0;
  // The controls differ from the object; false without an object.
  virtual bool IsModified() = 0;
  // The client size measured when the dialog was initialised.
  CSize GetNaturalSize() const { return m_naturalSize; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // WM_USER+102 and WM_USER+203 with the object to the frame that holds the host.
  void NotifyChanged(CObject* object);
  // An integer field; false (the value kept) when it holds no number.
  bool ReadInt(int id, int& value) const;
  void WriteInt(int id, int value);

 private:
  CFrameWnd* HostFrame() const;

  CSize m_naturalSize;
};
