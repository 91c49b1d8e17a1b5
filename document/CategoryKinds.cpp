/*
 * Provides the classes for the three project types that need their own project class.
 * CreatePrjType reads the id of a type archive and makes the matching type object, whose
 * constructor loads the archive and then its categories. Each type answers CreateCategory with its
 * own category class, and each category in turn makes its own project class, so the id decides the
 * whole chain.
 */
#include "document/CategoryKinds.h"

#include "document/ProjectKinds.h"

IMPLEMENT_DYNCREATE(CBookCategory, CKVCategory)
IMPLEMENT_DYNCREATE(CNewspaperCategory, CKVCategory)
IMPLEMENT_DYNCREATE(CRvqCategory, CKVCategory)
IMPLEMENT_DYNAMIC(CBookPrjType, CPrjType)
IMPLEMENT_DYNAMIC(CNewspaperPrjType, CPrjType)
IMPLEMENT_DYNAMIC(CRvqPrjType, CPrjType)

std::unique_ptr<CXmlProject> CBookCategory::CreateProject() { return std::make_unique<CBookProject>(this); }
// The empty project is made without a category, so it has none until a caller sets one.
std::unique_ptr<CXmlProject> CBookCategory::CreateEmptyProject() const { return std::make_unique<CBookProject>(); }

std::unique_ptr<CXmlProject> CNewspaperCategory::CreateProject() { return std::make_unique<CNewspaperProject>(this); }
std::unique_ptr<CXmlProject> CNewspaperCategory::CreateEmptyProject() const {
  return std::make_unique<CNewspaperProject>();
}

std::unique_ptr<CXmlProject> CRvqCategory::CreateProject() { return std::make_unique<CRvqProject>(this); }
std::unique_ptr<CXmlProject> CRvqCategory::CreateEmptyProject() const { return std::make_unique<CRvqProject>(); }

// Path and services must be set before Load runs. When Load fails the object still exists, only
// without categories, so a caller cannot tell the failure from a null pointer.
CBookPrjType::CBookPrjType(const std::string& archivePath, const kv::ProductServices* services) {
  SetPath(archivePath);
  SetServices(services);
  if (Load()) LoadCategories();
}
// The default constructor does not load, so a copy does not open the archive again; its contents
// come from CopyFrom alone.
std::unique_ptr<CPrjType> CBookPrjType::Clone() const {
  auto copy = std::make_unique<CBookPrjType>();
  copy->CopyFrom(*this);
  return copy;
}
std::unique_ptr<CKVCategory> CBookPrjType::CreateCategory() const { return std::make_unique<CBookCategory>(); }

CNewspaperPrjType::CNewspaperPrjType(const std::string& archivePath, const kv::ProductServices* services) {
  SetPath(archivePath);
  SetServices(services);
  if (Load()) LoadCategories();
}
std::unique_ptr<CPrjType> CNewspaperPrjType::Clone() const {
  auto copy = std::make_unique<CNewspaperPrjType>();
  copy->CopyFrom(*this);
  return copy;
}
std::unique_ptr<CKVCategory> CNewspaperPrjType::CreateCategory() const {
  return std::make_unique<CNewspaperCategory>();
}

CRvqPrjType::CRvqPrjType(const std::string& archivePath, const kv::ProductServices* services) {
  SetPath(archivePath);
  SetServices(services);
  if (Load()) LoadCategories();
}
std::unique_ptr<CPrjType> CRvqPrjType::Clone() const {
  auto copy = std::make_unique<CRvqPrjType>();
  copy->CopyFrom(*this);
  return copy;
}
std::unique_ptr<CKVCategory> CRvqPrjType::CreateCategory() const { return std::make_unique<CRvqCategory>(); }

namespace kv {

std::unique_ptr<CPrjType> CreatePrjType(const std::string& archivePath, const ProductServices* services) {
  int id = -1;
  // The id is read before any object exists, because it decides the class to construct.
  if (!CPrjType::ReadTypeId(archivePath, id)) return nullptr;
  switch (id) {
    case kBookPrjTypeId:
      return std::make_unique<CBookPrjType>(archivePath, services);
    case kRvqPrjTypeId:
      return std::make_unique<CRvqPrjType>(archivePath, services);
    case kNewspaperPrjTypeId:
      return std::make_unique<CNewspaperPrjType>(archivePath, services);
    // Any other id, 5 for example, gets the general class, whose categories make plain projects.
    default:
      return std::make_unique<CPrjType>(archivePath, services);
  }
}

}  // namespace kv
