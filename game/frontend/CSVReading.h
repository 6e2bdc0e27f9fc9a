#pragma once
// The hangar's catalogue component: the helicopter entries with their lock states, rebuilt from
// the catalogue table and the stored lock keys whenever a menu scene is created. Writes the
// first-run lock keys ("0isLocked" missing: "no" for entry 0, "yes" for 1..30).
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/frontend/HeliCatalogue.h"

struct HeliPropertiesVariables {
  RW_STRUCT(HeliPropertiesVariables)
  int serial = 0;  // catalogue index
  std::string HeliName;
  int HeliLv = 1;
  int HeliHP = 0;        // full health at upgrade level 0
  int HeliTopSpeed = 0;  // km/h at upgrade level 0
  int HeliTurnRate = 0;  // degrees per second at upgrade level 0
  int HleiPrice = 0;     // "dollor"
  std::string HeliDetails;
  std::string isLocked = "yes";  // "yes" or "no"
  std::string HeliTemp = "temp";

  // Anything but "no" is locked: a damaged key never gives a helicopter away.
  bool locked() const { return isLocked != "no"; }

  static void describe(rw::TypeBuilder<HeliPropertiesVariables>& t) {
    using H = HeliPropertiesVariables;
    t.field("serial", &H::serial)
        .field("HeliName", &H::HeliName)
        .field("HeliLv", &H::HeliLv)
        .field("HeliHP", &H::HeliHP)
        .field("HeliTopSpeed", &H::HeliTopSpeed)
        .field("HeliTurnRate", &H::HeliTurnRate)
        .field("HleiPrice", &H::HleiPrice)
        .field("HeliDetails", &H::HeliDetails)
        .field("isLocked", &H::isLocked)
        .field("HeliTemp", &H::HeliTemp);
  }
};

class CSVReading : public rw::Component {
  RW_COMPONENT(CSVReading)
 public:
  std::string CatalogueFile = heli_catalogue::kDefaultPath;  // content path of the table
  std::vector<HeliPropertiesVariables> HeliProps;            // index = serial

  // Rebuilds HeliProps from the table and the stored lock keys.
  void CustomListForHeliProperties();
  // The loaded table; null when the file is bad (logged).
  const HeliCatalogueData* catalogue() const { return catalogue_.get(); }
  int count() const { return static_cast<int>(HeliProps.size()); }
  // False for an index outside the catalogue.
  bool owned(int heli) const;

  void onCreate() override;

  static void describe(rw::TypeBuilder<CSVReading>& t) {
    t.field("CatalogueFile", &CSVReading::CatalogueFile)
        .field("HeliProps", &CSVReading::HeliProps)
        .method("CustomListForHeliProperties", &CSVReading::CustomListForHeliProperties);
  }

 private:
  std::shared_ptr<const HeliCatalogueData> catalogue_;
};
