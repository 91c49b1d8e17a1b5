#pragma once
// The folders and files of an FTP server as a tree: a folder is listed when it is
// expanded (or collapsed), and the tree creates, deletes, renames (by label editing) and
// uploads on the server through the connected client. Every operation answers the
// client's result (0 on success); a failed one leaves the tree as it was.
#include <memory>
#include <string>

#include "platform/ui/TreeCtrl.h"

class CUT_FTPClient;

class CFtpTreeCtrl : public CTreeCtrl {
 public:
  // The pictures of the items, with the same index when selected.
  static constexpr int kMessageImage = 0;
  static constexpr int kFolderImage = 1;
  static constexpr int kFileImage = 2;
  static constexpr char kNewFolderName[] = "new folder";
  static constexpr char kNotConnectedText[] = "An FTP connection has not been established.";

  CFtpTreeCtrl();
  ~CFtpTreeCtrl() override;

  // Shows the server's root folder and selects `selectPath` as far as it exists (a
  // client); or shows that there is no connection (null). The client stays the caller's.
  void SetFtpClient(CUT_FTPClient* client, const std::string& selectPath);
  // The tree's pictures; the tree keeps them until its window goes.
  void SetItemImages(std::unique_ptr<CImageList> images);

  // A folder "new folder" in the selected folder (or the selected file's folder), whose
  // label is then edited. -1 without a client or selection.
  int CreateFolder();
  // Removes the selected folder or file from the server, without asking. -1 without a
  // client or selection.
  int DeleteSelected();
  // Puts the local file into the selected folder (or the selected file's folder) as
  // `remoteName`; the new item comes first in its folder, in label editing.
  int UploadFile(const std::string& localPath, const std::string& remoteName);
  HTREEITEM GetUploadedItem() const { return m_hUploadedItem; }
  // "/" for the root, "/name" below it, else the parent's path, "/" and the name.
  std::string GetItemPath(HTREEITEM item) const;
  // Lists the folder `path` into `item`'s children.
  void RefreshFolder(const std::string& path, HTREEITEM item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void ExpandFolder(HTREEITEM item);
  void SelectInserted(HTREEITEM item);
  void OnEndLabelEdit(const NMTVDISPINFO& info);

  bool m_bListing = true;
  HTREEITEM m_hUploadedItem = nullptr;
  std::string m_strUploadedPath;  // finds the uploaded item again when its folder is listed anew
  CUT_FTPClient* m_pClient = nullptr;
  std::unique_ptr<CImageList> m_images;
};
