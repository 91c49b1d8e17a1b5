#pragma once
// An ordered list of product categories: a project type keeps its blank-paper and its
// design-paper categories in one each and owns them; other subsystems build lists that
// only point to categories. Changes of order and membership are written to the category
// file at once.
#include <vector>

#include "platform/Archive.h"

class CKVCategory;

class CKVCategoryList : public CObject {
  DECLARE_DYNCREATE(CKVCategoryList)

 public:
  CKVCategoryList() = default;
  explicit CKVCategoryList(bool owns) : m_bOwns(owns) {}
  // Deletes the categories when the list owns them.
  ~CKVCategoryList() override;
  CKVCategoryList(const CKVCategoryList&) = delete;
  CKVCategoryList& operator=(const CKVCategoryList&) = delete;

  bool OwnsCategories() const { return m_bOwns; }
  int GetCount() const { return int(m_list.size()); }
  bool IsEmpty() const { return m_list.empty(); }
  CKVCategory* GetAt(int index) const;
  auto begin() const { return m_list.begin(); }
  auto end() const { return m_list.end(); }
  // An owning list takes the category over.
  void AddTail(CKVCategory* category);
  // Deletes the categories when owning; empties the list.
  void RemoveAll();

  // The category's position, -1 when it is not listed.
  int Find(const CKVCategory* category) const;
  // Key 1 sorts by name (other keys keep the order); then the first category's file is
  // written, also when nothing moved. Nothing is written for an empty list.
  void Sort(int key, bool ascending);
  // False when the category is not listed or cannot move that way; otherwise the result
  // of writing the category file.
  bool MoveToTop(CKVCategory* category);
  bool MoveUp(CKVCategory* category);
  bool MoveDown(CKVCategory* category);
  bool MoveToBottom(CKVCategory* category);
  // 0 when a is not listed; -1 when b stands after a; 1 otherwise.
  int ComparePositions(const CKVCategory* a, const CKVCategory* b) const;
  // Takes the category out (deleting its template files when asked) and deletes it when
  // the list owns it. With `save` the result is that of writing the category file of
  // the type list it was in; without, false.
  bool RemoveCategory(CKVCategory* category, bool deleteFiles, bool save);
  int GetTemplateCount() const;

 private:
  bool Move(CKVCategory* category, int to);

  std::vector<CKVCategory*> m_list;
  bool m_bOwns = true;
};
