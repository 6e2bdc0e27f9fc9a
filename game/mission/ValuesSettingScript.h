#pragma once
// The mission's book of numbers: the designer tables (enemy values per level, player values per
// helicopter, flight-height limits per level), the values taken from them for the running
// mission, the player's health, the destroyed-target tallies, the destroy reward and the cost of
// the ammunition fired. Sits on the GameManager's object, after it (its creation step reads
// GameManager.CurrentLvl). The last one created is `instance`.
//
// Tables come from the scene (the three list fields) or, when the scene leaves them empty, from
// the table file named by TablesFile (content/tables/NAME.json, read when the scene is read, so
// a bad file stops the load with its own file and line). Rows are looked up through
// enemyRow() / playerRow() / heightRow(): a number outside a table uses the nearest row and logs
// once, so a stale legacy level or a stray helicopter number never reads past the end.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"

class GameManager;

struct EnemiesParameters {
  RW_STRUCT(EnemiesParameters)
  float FiringDistanceSoldier = 180;
  float FiringDistanceTower = 180;
  float FiringDistanceHeli = 200;
  float FiringDistanceTank = 180;
  float FiringDistanceBoats = 180;
  float FiringDistanceWarshipMed = 182;
  float FiringDistanceWarshipHigh = 200;
  float FiringDistanceBossTank = 200;
  float FiringDistanceTurret = 100;
  float TotalHealthSoldier = 180;
  float TotalHealthTower = 180;
  float TotalHealthHeli = 180;
  float TotalHealthTank = 180;
  float TotalHealthBoats = 180;
  float TotalHealthWarshipMed = 180;
  float TotalHealthWarshipHigh = 250;
  float TotalHealtTurret = 100;
  float TotalHealthBossTank = 250;
  float TotalHealthTruck = 300;
  float EnemyBulletPower = 10;
  float EnemyMissilePower = 100;
  float LODForEnemy = 0;  // copied without the difficulty factor

  static void describe(rw::TypeBuilder<EnemiesParameters>& t);
};

struct PlayerParameters {
  RW_STRUCT(PlayerParameters)
  float PlayerHealth = 1200;
  float Bulletpower = 5;
  float BombPower = 0;
  float FastMissilePower = 80;
  float MediumMissilePower = 110;
  float SlowMissilePower = 140;
  float BulletPrice = 1;  // cash per machine-gun burst
  float BombPrice = 6;
  float FastMissilePrice = 15;
  float MediumMissilePrice = 23;
  float SlowMissilePrice = 30;
  float AutoDetectionDistanceForMissile = 75;  // metres

  static void describe(rw::TypeBuilder<PlayerParameters>& t);
};

struct PlayerMinMaxHeight {
  RW_STRUCT(PlayerMinMaxHeight)
  int MinHeliHeight = 5;  // metres above the scene's zero
  int maxHeliHeight = 60;

  static void describe(rw::TypeBuilder<PlayerMinMaxHeight>& t) {
    t.field("MinHeliHeight", &PlayerMinMaxHeight::MinHeliHeight)
        .field("maxHeliHeight", &PlayerMinMaxHeight::maxHeliHeight);
  }
};

// The three tables of one table file.
struct LevelValueTables {
  std::vector<EnemiesParameters> enemiesParameters;
  std::vector<PlayerParameters> playerParameters;
  std::vector<PlayerMinMaxHeight> HeliMinMaxHeight;
};

// A table file by content path ("tables/level_values"), loaded once per path. Reading a scene
// loads it at once, so its errors stop the load.
class LevelTablesRef {
 public:
  LevelTablesRef() = default;
  LevelTablesRef(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  // Null when empty or bad (logged).
  std::shared_ptr<const LevelValueTables> get() const;

  // Throws ContentError naming the table file and line.
  static std::shared_ptr<const LevelValueTables> load(const std::string& path);

 private:
  std::string path_;
};

namespace rw {
template <>
struct FieldCodec<LevelTablesRef> {
  static void read(const Json& v, LevelTablesRef& out, ReadContext& ctx);
  static Json write(const LevelTablesRef& v) { return v.empty() ? Json() : Json(v.path()); }
};
}  // namespace rw

class ValuesSettingScript : public rw::Component {
  RW_COMPONENT(ValuesSettingScript)
 public:
  // The last one created; tests false once its scene is gone.
  static inline rw::Weak<ValuesSettingScript> instance;

  float PlayerHealth = 0;
  float totalHealth = 0;  // full health of the chosen helicopter
  float Bulletpower = 0;
  float OneBulletPrice = 0, OneBombPrice = 0, OneFastMissilePrice = 0, OneMediumMissilePrice = 0,
        OneSlowMissilePrice = 0;
  float TotalAmmoCost = 0;  // cash; only grows
  int DestroyReward = 0;    // cash
  int tanks = 0, enemies = 0, checkposts = 0, warships = 0, enemyHeli = 0, Antinas = 0, Trucks = 0,
      Turrets = 0;
  int TotalAllies = 0;

  // The level's enemy values after the difficulty factor.
  float FiringDistanceSoldier = 0, FiringDistanceTower = 0, FiringDistanceHeli = 0,
        FiringDistanceTank = 0, FiringDistanceBoats = 0, FiringDistanceWarshipMed = 0,
        FiringDistanceWarshipHigh = 0, FiringDistanceBossTank = 0, FiringDistanceTurrets = 0;
  float TotalHealthSoldier = 0, TotalHealthTower = 0, TotalHealthHeli = 0, TotalHealthTank = 0,
        TotalHealthBoats = 0, TotalHealthWarshipMed = 0, TotalHealthWarshipHigh = 0,
        TotalHealthTurrets = 0, TotalHealthBossTank = 0, TotalHealthTruck = 0;
  float EnemyBulletPower = 0, EnemyMissilePower = 0, LODForEnemy = 0;

  // Element 0 is level 1 (per-level tables) or helicopter 0.
  std::vector<EnemiesParameters> enemiesParameters;
  std::vector<PlayerParameters> playerParameters;
  std::vector<PlayerMinMaxHeight> HeliMinMaxHeight;
  LevelTablesRef TablesFile;  // fills the lists the scene left empty
  // The helicopter catalogue whose bought upgrade levels the flown helicopter takes (content
  // path, e.g. "tables/helicopters"); empty flies the tables and the scene as they are.
  std::string UpgradesFile;

  rw::Weak<GameManager> gameManager;

  // [SECTION] Operations
  float GetPlayerHealth() const { return PlayerHealth; }
  // 0 when no helicopter row gave a full health.
  float GetHealthPercentage() const;
  // Health never drops below 0.
  void SetPlayerDamage(float Damage);
  // Uses one repair ("repair" - 1, saved) and restores the chosen helicopter's full health. The
  // caller checks that a repair is left and health is below half.
  void PlayerEmergencyHealthRepair();
  // Pays coins / 5, truncated toward zero; raises the HUD pop-up of the GameManager.
  void SetDestroyReward(float coins);
  int getDestroyReward() const { return DestroyReward; }

  void setNumberOfTanks() { ++tanks; }
  void setNumberOfEnemis() { ++enemies; }
  void setNumberOfCheckPosts() { ++checkposts; }
  void setNumberOfWarships() { ++warships; }
  void setNumberOfHelis() { ++enemyHeli; }
  void setNumberOfAntinas() { ++Antinas; }
  void SetNumberOfTrucks() { ++Trucks; }
  void setNumberOfTurrets() { ++Turrets; }
  int getNumberOfTanks() const { return tanks; }
  int getNumberOfEnemis() const { return enemies; }
  int getNumberOfCheckPosts() const { return checkposts; }
  int getNumberOfWarships() const { return warships; }
  int GetNumberOfEnemyHeli() const { return enemyHeli; }
  int getnumberOfAntinas() const { return Antinas; }
  int getNumberOfTrucks() const { return Trucks; }
  int getNumberOfTurrets() const { return Turrets; }
  void SetTotalAllies() { ++TotalAllies; }
  int getNumberOfAllies() const { return TotalAllies; }

  void AddBulletCost() { TotalAmmoCost += OneBulletPrice; }
  void AddBombCost() { TotalAmmoCost += OneBombPrice; }
  void AddFastMissileCost() { TotalAmmoCost += OneFastMissilePrice; }
  void AddMediumMissileCost() { TotalAmmoCost += OneMediumMissilePrice; }
  void AddSlowMissilePrice() { TotalAmmoCost += OneSlowMissilePrice; }
  float GetTotalAmmoCost() const { return TotalAmmoCost; }

  // Copies row levelNumber (0-based) scaled by the hand-off LevelDifficulty.
  void setEnemiesParameters(int levelNumber);

  // [SECTION] Guarded rows: the nearest row for a number outside the table (logged once per
  // table and number); the record defaults when the table is empty.
  const EnemiesParameters& enemyRow(int levelIndex) const;
  const PlayerParameters& playerRow(int heli) const;
  const PlayerMinMaxHeight& heightRow(int levelIndex) const;

  void onCreate() override;
  // Hands the upgraded flight and weapon values to the flown helicopter's own components, once
  // every object of the scene exists.
  void onStart() override;

  static void describe(rw::TypeBuilder<ValuesSettingScript>& t);

 private:
  template <class Row>
  const Row& row(const std::vector<Row>& table, int index, int tableId, const char* what) const;
  void applyUpgradesToRow();
  mutable std::set<std::pair<int, int>> warned_;  // (table, index) already logged
};
