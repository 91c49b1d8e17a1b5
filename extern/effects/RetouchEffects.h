#pragma once
// The pixel work of our effect plug-in.
#include <memory>
#include <string>

class CEffect;
class CPictureInfo;

namespace retouch {

// Names of the effects, as they are stored with the photos.
inline constexpr char kBrightness[] = "Helligkeit";
inline constexpr char kContrast[] = "Kontrast";
inline constexpr char kSaturation[] = "Farbsättigung";
inline constexpr char kSharpen[] = "Schärfen";
inline constexpr char kBlur[] = "Weichzeichnen";
inline constexpr char kGrayscale[] = "Graustufen";
inline constexpr char kSepia[] = "Sepia";
inline constexpr char kRedEye[] = "Rote Augen entfernen";

// The effects this plug-in offers, each with its parameters and defaults.
std::unique_ptr<CEffect> MakeEffect(const std::string& name);
// A new 24-bit picture of the source's size with the effect applied inside its zone;
// null for an unknown effect or an unusable picture.
std::unique_ptr<CPictureInfo> Apply(const CPictureInfo& source, const CEffect& effect);

}  // namespace retouch
