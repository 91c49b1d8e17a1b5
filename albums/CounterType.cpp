/*
 * Turns a counter kind into a fresh counter sequence and a German label, and stores the kind with
 * its text in an archive. The texts are registered during static initialisation, and GetLabel
 * later fetches them by id.
 */
#include "albums/CounterType.h"

#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/IntCounter.h"
#include "platform/StringTable.h"

IMPLEMENT_DYNCREATE(CCounterType, CKVObj)

namespace {

constexpr kv::StringEntry kCounterTypeTexts[] = {
    {65526, "Zähler"},
    {65527, "Zähler ganze Zahl"},
    {65528, "Zähler dezimal"},
    {65529, "Zähler Datum"},
    {65530, "Zähler Buchstabe"},
};
const kv::StringRegistrar counterTypeTextsRegistrar(kCounterTypeTexts);

}  // namespace

CCounterType::CCounterType(int kind, const std::string& text) : m_strText(text), m_nKind(kind) {}

std::unique_ptr<CCounterItem> CCounterType::CreateCounter() const {
  switch (m_nKind) {
    case kInteger: return std::make_unique<CIntCounter>();
    case kDecimal: return std::make_unique<CDoubleCounter>();
    case kDate: return std::make_unique<CDateCounter>();
    case kLetter: return std::make_unique<CCharCounter>();
    // kNone ends here, and so does a number outside 0 to 3 that Serialize read, because reading
    // takes the kind unchecked. Callers must be ready for null.
    default: return nullptr;
  }
}

std::string CCounterType::GetLabel() const {
  // The kinds must keep the order of the string ids: kDate is 2 and gives 65527 + 2 = 65529,
  // "Zähler Datum".
  return m_nKind >= kInteger && m_nKind <= kLetter ? kv::LoadString(unsigned(65527 + m_nKind)) : std::string();
}

void CCounterType::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_nKind) << m_strText;
    return;
  }
  int32_t kind = kNone;
  ar >> kind >> m_strText;
  m_nKind = kind;
}

CKVObj* CCounterType::Clone() const { return new CCounterType(m_nKind, m_strText); }

void CCounterTypeAlbum::AddDefaultTypes() {
  for (int kind : {CCounterType::kInteger, CCounterType::kDecimal, CCounterType::kDate, CCounterType::kLetter}) {
    auto* type = new CCounterType(kind, "");
    type->SetOwner(GetOwner());
    m_objects.push_back(type);
  }
}
