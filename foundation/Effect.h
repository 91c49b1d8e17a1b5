#pragma once
// A photo effect as the effect plug-ins offer and apply it: its name, its parameters, the
// zone of the picture it acts on and its progress report. Plug-ins create the effects they
// offer; the program only ever changes clones of them. Effects are stored inside the
// "operation" elements of photos and backgrounds (the "effect" element) and in archives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/GdiTypes.h"

class CArchive;

// The progress report of an effect: a percentage from 0 to 100 and a value the program
// ignores; the answer 1 means go on. A plug-in calls it on the thread that applies the
// effect, as often as it likes.
using EffectProgressFn = int (*)(int percent, intptr_t data);

// One parameter of an effect. Kind 1 is a range: the values are the minimum and the
// maximum. Other kinds are choices of the plug-in's own (value and name pairs).
class EffectParam {
 public:
  static constexpr int kRange = 1;

  EffectParam() = default;
  EffectParam(int kind, int value) : m_nKind(kind), m_nValue(value) {}
  std::unique_ptr<EffectParam> Clone() const;
  void AddValue(int value, const std::string& name);
  void Serialize(CArchive& ar);

  int m_nKind = 0;
  int m_nValue = 0;
  std::vector<int> m_values;
  std::vector<std::string> m_valueNames;
};

// The parameters of an effect, in order; owns them.
class CEffectParamList : public std::vector<std::unique_ptr<EffectParam>> {
 public:
  void DeleteAll() { clear(); }
  // Count, then each parameter's form.
  void Serialize(CArchive& ar);
};

class CEffect {
 public:
  // Shapes of the zone.
  enum Shape : int { kWhole = 0, kRectangle = 1, kEllipse = 2 };

  CEffect() = default;
  explicit CEffect(std::string name) : m_strName(std::move(name)) {}
  virtual ~CEffect();
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  // Name, zone, parameters, progress flag and callback; not the attached picture.
  std::unique_ptr<CEffect> Clone() const;

  std::string GetName() const { return m_strName; }
  const CEffectParamList& GetParams() const { return m_params; }
  CEffectParamList& GetParams() { return m_params; }
  // Null or -1 for an index outside the list.
  EffectParam* GetParam(int index) const;
  int GetParamValue(int index) const;
  // A range parameter (exactly two values) clamps the value to them and hands the clamped
  // value back in `value`; others take it as it is.
  void SetParamValue(int index, int& value);

  bool HasProgress() const { return m_bProgress; }
  void SetProgress(bool progress) { m_bProgress = progress; }
  EffectProgressFn GetProgressCallback() const { return m_pfnProgress; }
  void SetProgressCallback(EffectProgressFn callback) { m_pfnProgress = callback; }
  // Calls the callback when there is one; true to go on.
  bool ReportProgress(int percent) const;

  // Zone: the rectangle (picture pixels, y downwards) or null for none, and its shape.
  const CRect* GetZoneRect() const { return m_pZone.get(); }
  void SetZoneRect(const CRect* rect);
  int GetZoneShape() const { return m_nShape; }
  void SetZoneShape(int shape) { m_nShape = shape; }

  CPictureInfo* GetPicture() const { return m_pPicture.get(); }

  // "effect" with "name", child "zone" (shape and, with a rectangle, its sides) and child
  // "parameters" with one "parameter" per parameter ("value").
  virtual XmlElement WriteXml(const XmlDocument& doc) const;
  // Zone and parameter values of the element; the name stays the effect's own.
  virtual void ReadXml(const XmlElement& element);
  virtual void Serialize(CArchive& ar);

 private:
  std::string m_strName;
  CEffectParamList m_params;
  std::unique_ptr<CPictureInfo> m_pPicture;
  std::unique_ptr<CRect> m_pZone;
  int m_nShape = kRectangle;
  bool m_bProgress = false;
  EffectProgressFn m_pfnProgress = nullptr;
};
