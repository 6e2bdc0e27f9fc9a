/*
 * Turns tables of per-level enemy values and per-helicopter player values into the live numbers of
 * a mission. LevelTablesRef reads, checks and caches a table file; onCreate copies its rows into
 * the component, writes the upgrades into the flown helicopter's row, and then fills the live
 * fields from that row and from the enemy row scaled by difficulty. onStart hands the remaining
 * upgrades to the flight and weapon components. During play the health and reward methods change
 * the live fields, while row() makes sure that a lookup with a bad index still yields a usable
 * row.
 */
#include "game/mission/ValuesSettingScript.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Content.h"
#include "engine/scene/ContentJson.h"
#include "engine/store/Prefs.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/HeliCatalogue.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManager.h"
#include "game/player/HeliController.h"
#include "game/player/HeliDrive.h"
#include "game/player/HeliWeapons.h"

// A field added to the row needs an entry here to be part of the type description, and a line in
// setEnemiesParameters to reach the live values.
void EnemiesParameters::describe(rw::TypeBuilder<EnemiesParameters>& t) {
  using E = EnemiesParameters;
  t.field("FiringDistanceSoldier", &E::FiringDistanceSoldier)
      .field("FiringDistanceTower", &E::FiringDistanceTower)
      .field("FiringDistanceHeli", &E::FiringDistanceHeli)
      .field("FiringDistanceTank", &E::FiringDistanceTank)
      .field("FiringDistanceBoats", &E::FiringDistanceBoats)
      .field("FiringDistanceWarshipMed", &E::FiringDistanceWarshipMed)
      .field("FiringDistanceWarshipHigh", &E::FiringDistanceWarshipHigh)
      .field("FiringDistanceBossTank", &E::FiringDistanceBossTank)
      .field("FiringDistanceTurret", &E::FiringDistanceTurret)
      .field("TotalHealthSoldier", &E::TotalHealthSoldier)
      .field("TotalHealthTower", &E::TotalHealthTower)
      .field("TotalHealthHeli", &E::TotalHealthHeli)
      .field("TotalHealthTank", &E::TotalHealthTank)
      .field("TotalHealthBoats", &E::TotalHealthBoats)
      .field("TotalHealthWarshipMed", &E::TotalHealthWarshipMed)
      .field("TotalHealthWarshipHigh", &E::TotalHealthWarshipHigh)
      .field("TotalHealtTurret", &E::TotalHealtTurret)
      .field("TotalHealthBossTank", &E::TotalHealthBossTank)
      .field("TotalHealthTruck", &E::TotalHealthTruck)
      .field("EnemyBulletPower", &E::EnemyBulletPower)
      .field("EnemyMissilePower", &E::EnemyMissilePower)
      .field("LODForEnemy", &E::LODForEnemy);
}

// applyUpgradesToRow may overwrite the health, the bullet and three missile powers and the
// detection distance; BombPower and the prices stay as the table gives them.
void PlayerParameters::describe(rw::TypeBuilder<PlayerParameters>& t) {
  using P = PlayerParameters;
  t.field("PlayerHealth", &P::PlayerHealth)
      .field("Bulletpower", &P::Bulletpower)
      .field("BombPower", &P::BombPower)
      .field("FastMissilePower", &P::FastMissilePower)
      .field("MediumMissilePower", &P::MediumMissilePower)
      .field("SlowMissilePower", &P::SlowMissilePower)
      .field("BulletPrice", &P::BulletPrice)
      .field("BombPrice", &P::BombPrice)
      .field("FastMissilePrice", &P::FastMissilePrice)
      .field("MediumMissilePrice", &P::MediumMissilePrice)
      .field("SlowMissilePrice", &P::SlowMissilePrice)
      .field("AutoDetectionDistanceForMissile", &P::AutoDetectionDistanceForMissile);
}

// [SECTION] Table files

namespace {

// Lets the field codecs read a table outside a scene. There are no scene objects to refer to, so
// resolve gives null, and a failure is reported against the document and the current line.
class TableContext : public rw::ReadContext {
 public:
  explicit TableContext(const rw::ContentDoc& doc) : doc_(doc) {}
  rw::Object* resolve(const std::string&) override { return nullptr; }
  // Must not return: the codecs rely on a failed read ending here. The error surfaces as a
  // ContentError, which get() and the field codec below catch.
  [[noreturn]] void fail(const std::string& message) override {
    rw::contentFail(doc_, line, message);
  }

 private:
  // Held by reference, so the context must not outlive the document; readTable keeps it on its
  // stack.
  const rw::ContentDoc& doc_;
};

// Reads the array under key into out. A missing table and an empty one both fail, so tables that
// come from a file have at least one row.
template <class Row>
void readTable(const rw::ContentDoc& doc, const rw::Json& root, const char* key,
               std::vector<Row>& out) {
  auto it = root.find(key);
  if (it == root.end())
    rw::contentFail(doc, rw::lineOf(root), std::string("missing table \"") + key + "\"");
  TableContext ctx(doc);
  // Set before the read, so that messages start from the line of the table's key and not from the
  // top of the file.
  ctx.line = rw::lineOf(root, key);
  rw::FieldCodec<std::vector<Row>>::read(*it, out, ctx);
  if (out.empty()) rw::contentFail(doc, ctx.line, std::string("table \"") + key + "\" is empty");
}

// Line of row i of a table, for the checks made after reading.
int rowLine(const rw::Json& root, const char* key, size_t i) {
  // An index past the array falls back to the line of the table's key.
  const rw::Json& table = root.at(key);
  return i < table.size() ? rw::lineOf(table[i]) : rw::lineOf(root, key);
}

// Shared by all components and keyed by the full file path. The tables are const because several
// holders may share them; a component that wants to change a row works on its own copy, as
// onCreate and applyUpgradesToRow do.
std::map<std::string, std::shared_ptr<const LevelValueTables>>& tableCache() {
  static std::map<std::string, std::shared_ptr<const LevelValueTables>> cache;
  return cache;
}

}  // namespace

// Finds path below the content root of the current world, with ".json" added, and throws when the
// file cannot be used. A returned set has passed every check below, so callers need not repeat
// them.
std::shared_ptr<const LevelValueTables> LevelTablesRef::load(const std::string& path) {
  const std::filesystem::path root = rw::Content::rootOf(rw::World::current()),
                              file = root / (path + ".json");
  auto& cache = tableCache();
  // A hit skips the disk, so a file edited after its first load keeps its old values for the rest
  // of the run.
  if (auto it = cache.find(file.string()); it != cache.end()) return it->second;

  rw::ContentDoc doc = rw::loadContentFile(file, rw::Content::displayName(root, path + ".json"));
  if (!doc.root.is_object()) rw::contentFail(doc, rw::lineOf(doc.root), "expected an object");
  auto tables = std::make_shared<LevelValueTables>();
  readTable(doc, doc.root, "enemiesParameters", tables->enemiesParameters);
  readTable(doc, doc.root, "playerParameters", tables->playerParameters);
  readTable(doc, doc.root, "HeliMinMaxHeight", tables->HeliMinMaxHeight);
  // Health is a divisor of the HUD percentage; heights bound the flight.
  for (size_t i = 0; i < tables->playerParameters.size(); ++i)
    if (!(tables->playerParameters[i].PlayerHealth > 0))
      rw::contentFail(doc, rowLine(doc.root, "playerParameters", i),
                      "\"PlayerHealth\" must be above 0");
  // Equal heights pass and pin the flight to one level; only a minimum above the maximum is
  // refused.
  for (size_t i = 0; i < tables->HeliMinMaxHeight.size(); ++i)
    if (tables->HeliMinMaxHeight[i].MinHeliHeight > tables->HeliMinMaxHeight[i].maxHeliHeight)
      rw::contentFail(doc, rowLine(doc.root, "HeliMinMaxHeight", i),
                      "\"MinHeliHeight\" is above \"maxHeliHeight\"");
  // Stored only after the checks, so a rejected file never enters the cache and is read and
  // reported again on the next call.
  cache[file.string()] = tables;
  return tables;
}

// The forgiving way in: where load() throws, this logs and gives null, as it does without a log
// for an unset path. The caller then carries on with whatever rows it already has.
std::shared_ptr<const LevelValueTables> LevelTablesRef::get() const {
  if (path_.empty()) return nullptr;
  try {
    return load(path_);
  } catch (const rw::ContentError& e) {
    rw::log::error("level values: {}", e.what());
    return nullptr;
  }
}

// Loads the file as soon as the reference is read, so that a broken table is reported at the place
// that names it rather than when the mission starts. The load also fills the cache for the later
// get(). A null value means no table file.
void rw::FieldCodec<LevelTablesRef>::read(const Json& v, LevelTablesRef& out, ReadContext& ctx) {
  if (v.is_null()) {
    out = LevelTablesRef();
    return;
  }
  if (!v.is_string()) codecFail(ctx, "a table file path", v);
  out = LevelTablesRef(v.get<std::string>());
  if (out.empty()) return;
  try {
    LevelTablesRef::load(out.path());
  } catch (const ContentError& e) {
    ctx.fail("table file \"" + out.path() + "\": " + e.what());
  }
}

// [SECTION] Guarded rows

template <class Row>
const Row& ValuesSettingScript::row(const std::vector<Row>& table, int index, int tableId,
                                    const char* what) const {
  // Static because the function returns a reference, which must stay valid after the call. Each
  // row type has its own.
  static const Row kDefaults{};
  if (table.empty()) {
    // insert reports true only for a new pair, so each table and index is warned about once,
    // however often it is looked up. Here -1 marks the empty table.
    if (warned_.insert({tableId, -1}).second)
      rw::log::warn("level values: no {} rows; using the defaults", what);
    return kDefaults;
  }
  const int last = static_cast<int>(table.size()) - 1;
  if (index < 0 || index > last) {
    // Clamps to the closer end: with 20 rows, index 25 uses row 19 and index -1 uses row 0.
    const int nearest = index < 0 ? 0 : last;
    if (warned_.insert({tableId, index}).second)
      rw::log::warn("level values: {} row {} is outside the table (rows 0 to {}); using row {}",
                    what, index, last, nearest);
    return table[nearest];
  }
  return table[index];
}

// The numbers 0, 1 and 2 passed by these three lookups keep their warnings apart in warned_, so
// each table needs its own.
const EnemiesParameters& ValuesSettingScript::enemyRow(int levelIndex) const {
  return row(enemiesParameters, levelIndex, 0, "enemy");
}
const PlayerParameters& ValuesSettingScript::playerRow(int heli) const {
  return row(playerParameters, heli, 1, "helicopter");
}
const PlayerMinMaxHeight& ValuesSettingScript::heightRow(int levelIndex) const {
  return row(HeliMinMaxHeight, levelIndex, 2, "height");
}

// [SECTION] Creation

void ValuesSettingScript::onCreate() {
  // Rows already set on the component win, table by table: one with its own enemy rows can still
  // take the player rows and heights from the file.
  if (auto tables = TablesFile.get()) {
    if (enemiesParameters.empty()) enemiesParameters = tables->enemiesParameters;
    if (playerParameters.empty()) playerParameters = tables->playerParameters;
    if (HeliMinMaxHeight.empty()) HeliMinMaxHeight = tables->HeliMinMaxHeight;
  }

  // Must come after the tables are filled, as it edits a row in place, and before playerRow is
  // read below, or the live values would miss the upgrades.
  applyUpgradesToRow();

  auto& store = rw::prefs();
  // Only a profile without the key gets the starting number, so a player who has used up the
  // repairs is not given new ones by the next mission.
  if (!store.hasKey(keys::repair)) {
    store.setInt(keys::repair, keys::kDefaultRepair);
    store.save();
  }
  instance = this;

  // The controller on the same object is preferred; the scene search is the fallback.
  GameManager* gm = getComponent<GameManager>();
  if (!gm) gm = world().findObjectOfType<GameManager>();
  // Level 0 means that none was chosen. The mission's own level then stands in, since the row
  // index below is one less than the level.
  if (Handoff::LegacySelectedLevel == 0 && gm) Handoff::LegacySelectedLevel = gm->CurrentLvl;

  // Helicopters are numbered from 0 and index the table directly, unlike levels.
  const PlayerParameters& p = playerRow(Handoff::currentSelectedheli);
  PlayerHealth = p.PlayerHealth;
  Bulletpower = p.Bulletpower;
  OneBulletPrice = p.BulletPrice;
  OneBombPrice = p.BombPrice;
  OneFastMissilePrice = p.FastMissilePrice;
  OneMediumMissilePrice = p.MediumMissilePrice;
  OneSlowMissilePrice = p.SlowMissilePrice;
  // Full health is the value at the start, so the percentage begins at 100.
  totalHealth = PlayerHealth;

  // Levels count from 1 and rows from 0: level 3 reads row 2.
  setEnemiesParameters(Handoff::LegacySelectedLevel - 1);

  DestroyReward = 0;
  TotalAmmoCost = 0;
  gameManager = gm;
}

// Takes a row index, not a level number. It scales from the table row and not from the live
// fields, so a repeated call does not multiply the difficulty twice: a health of 100 at difficulty
// 1.5 gives 150 each time.
void ValuesSettingScript::setEnemiesParameters(int levelNumber) {
  const float f = Handoff::LevelDifficulty;
  const EnemiesParameters& e = enemyRow(levelNumber);
  FiringDistanceSoldier = e.FiringDistanceSoldier * f;
  FiringDistanceTower = e.FiringDistanceTower * f;
  FiringDistanceHeli = e.FiringDistanceHeli * f;
  FiringDistanceTank = e.FiringDistanceTank * f;
  FiringDistanceBoats = e.FiringDistanceBoats * f;
  FiringDistanceWarshipMed = e.FiringDistanceWarshipMed * f;
  FiringDistanceWarshipHigh = e.FiringDistanceWarshipHigh * f;
  FiringDistanceBossTank = e.FiringDistanceBossTank * f;
  FiringDistanceTurrets = e.FiringDistanceTurret * f;
  TotalHealthSoldier = e.TotalHealthSoldier * f;
  TotalHealthTower = e.TotalHealthTower * f;
  TotalHealthHeli = e.TotalHealthHeli * f;
  TotalHealthTank = e.TotalHealthTank * f;
  TotalHealthBoats = e.TotalHealthBoats * f;
  TotalHealthWarshipMed = e.TotalHealthWarshipMed * f;
  TotalHealthWarshipHigh = e.TotalHealthWarshipHigh * f;
  TotalHealthTurrets = e.TotalHealtTurret * f;
  TotalHealthBossTank = e.TotalHealthBossTank * f;
  TotalHealthTruck = e.TotalHealthTruck * f;
  EnemyBulletPower = e.EnemyBulletPower * f;
  EnemyMissilePower = e.EnemyMissilePower * f;
  // The one value that the difficulty does not scale.
  LODForEnemy = e.LODForEnemy;
}

// [SECTION] Upgrades

// Health, gun and missile damage and the lock-on reach live in the flown helicopter's row, which
// every reader of playerRow() shares.
void ValuesSettingScript::applyUpgradesToRow() {
  if (UpgradesFile.empty()) return;
  auto c = heli_catalogue::tryLoad(UpgradesFile);
  const int h = Handoff::currentSelectedheli;
  // Unlike playerRow, this does not clamp: a bad index must not write one helicopter's upgrades
  // into another one's row.
  if (!c || h < 0 || h >= c->count() || h >= static_cast<int>(playerParameters.size())) return;
  // This is the component's own copy, so the cached tables keep the values without upgrades.
  PlayerParameters& p = playerParameters[h];
  const auto v = [&](int property, float current) {
    return heli_catalogue::flownValue(*c, h, property, current);
  };
  // Each result replaces the value it was worked out from. Run this once per filled table, because
  // a second run would start from numbers that are already upgraded.
  p.PlayerHealth = v(kHeliArmor, p.PlayerHealth);
  p.Bulletpower = v(kMachineGunPenetration, p.Bulletpower);
  p.FastMissilePower = v(kSmallMissilePenetration, p.FastMissilePower);
  p.MediumMissilePower = v(kMediumMissilePenetration, p.MediumMissilePower);
  p.SlowMissilePower = v(kBigMissilePenetration, p.SlowMissilePower);
  p.AutoDetectionDistanceForMissile = v(kHeliRadar, p.AutoDetectionDistanceForMissile);
}

// Applies the upgrades whose values live in other components. It relies on onCreate having set
// gameManager and having put the upgraded detection distance into the row.
void ValuesSettingScript::onStart() {
  if (UpgradesFile.empty()) return;
  auto c = heli_catalogue::tryLoad(UpgradesFile);
  const int h = Handoff::currentSelectedheli;
  if (!c || h < 0 || h >= c->count()) return;
  const auto v = [&](int property, float current) {
    return heli_catalogue::flownValue(*c, h, property, current);
  };
  if (HeliController* hc = world().findObjectOfType<HeliController>())
    hc->MaxSpeed = v(kHeliSpeed, hc->MaxSpeed);
  if (HeliDrive* d = world().findObjectOfType<HeliDrive>())
    d->TurnRate = v(kHeliTurnRate, d->TurnRate);
  const GameManager* gm = gameManager.get();
  // A negative index was turned away above, so only the upper end is checked here. Only the chosen
  // helicopter's weapons are changed.
  rw::Object* model = gm && h < static_cast<int>(gm->Helis.size()) ? gm->Helis[h].get() : nullptr;
  HeliWeapons* w = model ? model->getComponent<HeliWeapons>() : nullptr;
  // Without weapons the speed and turn rate set above still stand.
  if (!w) return;
  // Taken from the row as it is, because applyUpgradesToRow has already dealt with this property;
  // going through v again would start from the upgraded value.
  w->AutoDetectionDistance = playerRow(h).AutoDetectionDistanceForMissile;
  w->BulletReloadTime = v(kMachineGunReloadTime, w->BulletReloadTime);
  w->maxDistance = v(kMachineGunAttackDistance, w->maxDistance);
  // The catalogue works in floats, so the clip is rounded to whole bullets, 29.6 becoming 30, and
  // kept within the range of int. Setting both fields starts the mission with a full clip.
  w->Bullets = w->BulletsClipSize = rw::math::saturatingCast<int>(
      std::round(v(kMachineGunClipSize, static_cast<float>(w->Bullets))));
  w->FastMissileSpeed = v(kSmallMissileSpeed, w->FastMissileSpeed);
  w->MediumMissileSpeed = v(kMediumMissileSpeed, w->MediumMissileSpeed);
  w->SlowMissileSpeed = v(kBigMissileSpeed, w->SlowMissileSpeed);
  w->FastMissileReloadTime = v(kSmallMissileReloadTime, w->FastMissileReloadTime);
  w->MedMissileReloadTime = v(kMediumMissileReloadTime, w->MedMissileReloadTime);
  w->SlowMissileReloadTime = v(kBigMissileReloadTime, w->SlowMissileReloadTime);
  // Small, medium, big, in that order. The value passed in is 0 and not a current range as on the
  // lines above.
  w->MissileDamageRange = {v(kSmallMissileDamageArea, 0), v(kMediumMissileDamageArea, 0),
                           v(kBigMissileDamageArea, 0)};
}

// [SECTION] Health, reward

float ValuesSettingScript::GetHealthPercentage() const {
  // 45 of 60 gives 75. The guard avoids a division by zero before any health is set.
  return totalHealth > 0 ? PlayerHealth / totalHealth * 100.f : 0.f;
}

void ValuesSettingScript::SetPlayerDamage(float Damage) {
  PlayerHealth -= Damage;
  // A hit larger than what is left ends at exactly 0: 10 minus 25 does not leave -15 for a later
  // repair or the percentage to deal with.
  if (PlayerHealth < 0) PlayerHealth = 0;
}

void ValuesSettingScript::PlayerEmergencyHealthRepair() {
  auto& store = rw::prefs();
  // The key exists by now, because onCreate stores a starting number when it is missing.
  store.setInt(keys::repair, store.getInt(keys::repair) - 1);
  store.save();
  // Refills from the row, which includes the armour upgrade. Setting totalHealth along with it
  // brings the percentage back to 100.
  PlayerHealth = totalHealth = playerRow(Handoff::currentSelectedheli).PlayerHealth;
}

void ValuesSettingScript::SetDestroyReward(float coins) {
  // Five coins make one unit of reward, so 10 coins add 2. The conversion to int happens on each
  // call, so fractions do not add up across several small rewards.
  DestroyReward += rw::math::saturatingCast<int>(coins / 5);
  if (GameManager* gm = gameManager.get()) gm->IsDestroyRewardAnim = true;
}

// The names are strings apart from the members, so renaming a member leaves its entry as it was.
// Two turret values go by other names than in the row: FiringDistanceTurrets is filled from
// FiringDistanceTurret, and TotalHealthTurrets from TotalHealtTurret.
void ValuesSettingScript::describe(rw::TypeBuilder<ValuesSettingScript>& t) {
  using V = ValuesSettingScript;
  t.field("PlayerHealth", &V::PlayerHealth)
      .field("totalHealth", &V::totalHealth)
      .field("Bulletpower", &V::Bulletpower)
      .field("OneBulletPrice", &V::OneBulletPrice)
      .field("OneBombPrice", &V::OneBombPrice)
      .field("OneFastMissilePrice", &V::OneFastMissilePrice)
      .field("OneMediumMissilePrice", &V::OneMediumMissilePrice)
      .field("OneSlowMissilePrice", &V::OneSlowMissilePrice)
      .field("TotalAmmoCost", &V::TotalAmmoCost)
      .field("DestroyReward", &V::DestroyReward)
      .field("tanks", &V::tanks)
      .field("enemies", &V::enemies)
      .field("checkposts", &V::checkposts)
      .field("warships", &V::warships)
      .field("enemyHeli", &V::enemyHeli)
      .field("Antinas", &V::Antinas)
      .field("Trucks", &V::Trucks)
      .field("Turrets", &V::Turrets)
      .field("TotalAllies", &V::TotalAllies)
      .field("FiringDistanceSoldier", &V::FiringDistanceSoldier)
      .field("FiringDistanceTower", &V::FiringDistanceTower)
      .field("FiringDistanceHeli", &V::FiringDistanceHeli)
      .field("FiringDistanceTank", &V::FiringDistanceTank)
      .field("FiringDistanceBoats", &V::FiringDistanceBoats)
      .field("FiringDistanceWarshipMed", &V::FiringDistanceWarshipMed)
      .field("FiringDistanceWarshipHigh", &V::FiringDistanceWarshipHigh)
      .field("FiringDistanceBossTank", &V::FiringDistanceBossTank)
      .field("FiringDistanceTurrets", &V::FiringDistanceTurrets)
      .field("TotalHealthSoldier", &V::TotalHealthSoldier)
      .field("TotalHealthTower", &V::TotalHealthTower)
      .field("TotalHealthHeli", &V::TotalHealthHeli)
      .field("TotalHealthTank", &V::TotalHealthTank)
      .field("TotalHealthBoats", &V::TotalHealthBoats)
      .field("TotalHealthWarshipMed", &V::TotalHealthWarshipMed)
      .field("TotalHealthWarshipHigh", &V::TotalHealthWarshipHigh)
      .field("TotalHealthTurrets", &V::TotalHealthTurrets)
      .field("TotalHealthBossTank", &V::TotalHealthBossTank)
      .field("TotalHealthTruck", &V::TotalHealthTruck)
      .field("EnemyBulletPower", &V::EnemyBulletPower)
      .field("EnemyMissilePower", &V::EnemyMissilePower)
      .field("LODForEnemy", &V::LODForEnemy)
      .field("enemiesParameters", &V::enemiesParameters)
      .field("playerParameters", &V::playerParameters)
      .field("HeliMinMaxHeight", &V::HeliMinMaxHeight)
      .field("TablesFile", &V::TablesFile)
      .field("UpgradesFile", &V::UpgradesFile)
      .field("gameManager", &V::gameManager)
      .method("SetPlayerDamage", &V::SetPlayerDamage)
      .method("PlayerEmergencyHealthRepair", &V::PlayerEmergencyHealthRepair)
      .method("SetDestroyReward", &V::SetDestroyReward)
      .method("setEnemiesParameters", &V::setEnemiesParameters)
      .method("setNumberOfTanks", &V::setNumberOfTanks)
      .method("setNumberOfEnemis", &V::setNumberOfEnemis)
      .method("setNumberOfCheckPosts", &V::setNumberOfCheckPosts)
      .method("setNumberOfWarships", &V::setNumberOfWarships)
      .method("setNumberOfHelis", &V::setNumberOfHelis)
      .method("setNumberOfAntinas", &V::setNumberOfAntinas)
      .method("SetNumberOfTrucks", &V::SetNumberOfTrucks)
      .method("setNumberOfTurrets", &V::setNumberOfTurrets)
      .method("SetTotalAllies", &V::SetTotalAllies)
      .method("AddBulletCost", &V::AddBulletCost)
      .method("AddBombCost", &V::AddBombCost)
      .method("AddFastMissileCost", &V::AddFastMissileCost)
      .method("AddMediumMissileCost", &V::AddMediumMissileCost)
      .method("AddSlowMissilePrice", &V::AddSlowMissilePrice);
}
