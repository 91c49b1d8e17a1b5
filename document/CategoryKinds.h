#pragma once
// The categories and project types of the book (13), newspaper (27) and Rvq (18)
// project types: the type decides which category class it reads its categories into,
// and the category which project class it makes. Everything else is as for every
// category and type.
#include <memory>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjType.h"

class CBookCategory : public CKVCategory {
  DECLARE_DYNCREATE(CBookCategory)

 public:
  std::unique_ptr<CXmlProject> CreateProject() override;
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override;
};

class CNewspaperCategory : public CKVCategory {
  DECLARE_DYNCREATE(CNewspaperCategory)

 public:
  std::unique_ptr<CXmlProject> CreateProject() override;
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override;
};

class CRvqCategory : public CKVCategory {
  DECLARE_DYNCREATE(CRvqCategory)

 public:
  std::unique_ptr<CXmlProject> CreateProject() override;
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override;
};

// The kinds load themselves in their own constructor, so that the categories are made
// by their CreateCategory.
class CBookPrjType : public CPrjType {
  DECLARE_DYNAMIC(CBookPrjType)

 public:
  CBookPrjType() = default;
  CBookPrjType(const std::string& archivePath, const kv::ProductServices* services);
  std::unique_ptr<CPrjType> Clone() const override;
  std::unique_ptr<CKVCategory> CreateCategory() const override;
};

class CNewspaperPrjType : public CPrjType {
  DECLARE_DYNAMIC(CNewspaperPrjType)

 public:
  CNewspaperPrjType() = default;
  CNewspaperPrjType(const std::string& archivePath, const kv::ProductServices* services);
  std::unique_ptr<CPrjType> Clone() const override;
  std::unique_ptr<CKVCategory> CreateCategory() const override;
};

class CRvqPrjType : public CPrjType {
  DECLARE_DYNAMIC(CRvqPrjType)

 public:
  CRvqPrjType() = default;
  CRvqPrjType(const std::string& archivePath, const kv::ProductServices* services);
  std::unique_ptr<CPrjType> Clone() const override;
  std::unique_ptr<CKVCategory> CreateCategory() const override;
};

namespace kv {

// Ids of the project types with classes of their own.
constexpr int kBookPrjTypeId = 13;
constexpr int kRvqPrjTypeId = 18;
constexpr int kNewspaperPrjTypeId = 27;

// The project type of a type archive, of the class its id asks for, loaded with its
// categories; null when the archive's id cannot be read. `services` are those of the
// manager that loads it (the program's when null).
std::unique_ptr<CPrjType> CreatePrjType(const std::string& archivePath,
                                        const ProductServices* services = nullptr);

}  // namespace kv
