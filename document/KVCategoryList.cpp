/*
 * Keeps categories in an ordered vector of raw pointers and writes the category file after a
 * change of order. Whether the list owns its categories is fixed at construction and decides if
 * RemoveAll and RemoveCategory delete them. The public moves all compute a target index and pass
 * it to Move, which does the range checks. Writing goes through a category or its project type,
 * since the list itself knows no file.
 */
#include "document/KVCategoryList.h"

#include <utility>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CKVCategoryList, CObject)

CKVCategoryList::~CKVCategoryList() { RemoveAll(); }

CKVCategory* CKVCategoryList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_list[size_t(index)] : nullptr;
}

// Null is dropped here, so the loops over m_list can use each pointer unchecked. An owning list
// must be given a category just once, because RemoveAll deletes every entry.
void CKVCategoryList::AddTail(CKVCategory* category) {
  if (category) m_list.push_back(category);
}

void CKVCategoryList::RemoveAll() {
  if (m_bOwns)
    for (CKVCategory* category : m_list) delete category;
  m_list.clear();
}

int CKVCategoryList::Find(const CKVCategory* category) const {
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i] == category) return int(i);
  return -1;
}

void CKVCategoryList::Sort(int key, bool ascending) {
  if (m_list.empty()) return;
  if (key == 1) {
    for (size_t i = 0; i < m_list.size(); ++i) {
      for (size_t j = i + 1; j < m_list.size(); ++j) {
        const int order = kv::CompareNoCase(m_list[i]->GetName(), m_list[j]->GetName());
        if ((ascending && order > 0) || (!ascending && order < 0)) std::swap(m_list[i], m_list[j]);
      }
    }
  }
  // The list has no type of its own, so whichever category now stands first triggers the write.
  // Its type writes the whole list it holds, not this one category.
  m_list.front()->SaveCategoryFile();
}

bool CKVCategoryList::Move(CKVCategory* category, int to) {
  const int from = Find(category);
  if (from < 0 || to < 0 || to >= GetCount() || from == to) return false;
  m_list.erase(m_list.begin() + from);
  // `to` counts in the finished list: moving A to 1 in A B C leaves B C, then gives B A C.
  m_list.insert(m_list.begin() + to, category);
  return category->SaveCategoryFile();
}

bool CKVCategoryList::MoveToTop(CKVCategory* category) { return Move(category, 0); }

bool CKVCategoryList::MoveUp(CKVCategory* category) { return Move(category, Find(category) - 1); }

bool CKVCategoryList::MoveDown(CKVCategory* category) {
  const int index = Find(category);
  return index >= 0 && Move(category, index + 1);
}

bool CKVCategoryList::MoveToBottom(CKVCategory* category) { return Move(category, GetCount() - 1); }

int CKVCategoryList::ComparePositions(const CKVCategory* a, const CKVCategory* b) const {
  const int ia = Find(a);
  if (ia < 0) return 0;
  return Find(b) > ia ? -1 : 1;
}

bool CKVCategoryList::RemoveCategory(CKVCategory* category, bool deleteFiles, bool save) {
  if (!category) return true;
  // The type and the list membership are fetched up front: after the erase the type may no longer
  // find the category, and after the delete the category cannot be asked.
  CPrjType* type = category->GetPrjType();
  const bool blanko = type && type->HasBlankoCategory(category);
  const bool designPaper = type && type->HasDesignPaperCategory(category);
  const int index = Find(category);
  if (index < 0) return false;
  m_list.erase(m_list.begin() + index);
  if (deleteFiles) category->DeleteTemplateFiles();
  // A list that only points to the category leaves it to its owner.
  if (m_bOwns) delete category;
  if (!save) return false;
  if (blanko) return type->SaveBlankoCategories();
  if (designPaper) return type->SaveDesignPaperCategories();
  return false;
}

int CKVCategoryList::GetTemplateCount() const {
  int count = 0;
  for (const CKVCategory* category : m_list) count += category->GetTemplateCount();
  return count;
}
