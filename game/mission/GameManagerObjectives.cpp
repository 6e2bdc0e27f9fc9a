#include "game/mission/GameManager.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManagerHelpers.h"
#include "game/mission/ValuesSettingScript.h"

using namespace mission_detail;

// [SECTION] Objectives

namespace {

// Enemy helicopters to destroy, levels 1 to 21.
constexpr int kEnemyHelis[] = {4, 4,  6, 6,  4,  14, 7, 6,  6,  5, 25,
                               9, 15, 9, 10, 10, 11, 4, 12, 15, 16};

// Protected allies to bring to the end of their routes, by level; levels not listed ask none.
struct AlliesHome {
  int level, allies;
};
constexpr AlliesHome kAlliesHome[] = {{17, 2}};

// Display kinds of the lines that count something other than destroyed units.
constexpr int kAlliesKind = 0;
constexpr int kSuppliesKind = 8;
constexpr int kDefenceKind = 10;  // the enemy units still coming down their routes

// Every objective kind, in the order its target line is listed: the kind its line displays,
// the label (null: the level's own name for its enemies), the count the mission requires (the
// line shows when it is above 0) and, for units to destroy, the tally of those destroyed.
// A kind with a tally is met once the tally reaches the requirement.
struct ObjectiveKind {
  int kind;
  const char* label;
  int GameManager::*required;
  int ValuesSettingScript::*done;
};
using G = GameManager;
using V = ValuesSettingScript;
constexpr ObjectiveKind kObjectiveKinds[] = {
    {kAlliesKind, "Allies", &G::TotalAllies, nullptr},
    {1, "Watch Tower", &G::totalCheckPosts, &V::checkposts},
    {2, "Tanks", &G::totalTanks, &V::tanks},
    {3, nullptr, &G::TotalEnemis, &V::enemies},
    {4, "Chopers", &G::TotalEnemiesHeli, &V::enemyHeli},
    {kDefenceKind, "Let none through", &G::LetNoneThrough, nullptr},
    {9, "Warships", &G::TotalWarships, &V::warships},
    {5, "Antennas", &G::TotalAntinas, &V::Antinas},
    {6, "Trucks", &G::TotalTrucks, &V::Trucks},
    {7, "Turrets", &G::TotalTurrets, &V::Turrets},
    {kSuppliesKind, "Mission Plan", &G::RequiredSupples, nullptr},
};

// The ten target-line text fields, slot 0 to 9.
rw::Weak<rw::Text> GameManager::*const kLineFields[10] = {
    &GameManager::AlliesTxt,    &GameManager::checkpostsTxt,
    &GameManager::TanksTxt,     &GameManager::enemiesTxt,
    &GameManager::EnemyHeliTxt, &GameManager::warshipsTxt,
    &GameManager::AntinasTxt,   &GameManager::TrucksTxt,
    &GameManager::TurretsTxt,   &GameManager::RemainingCheckPointsTxt};

// Child 0 of child `slot` of the target-line holder: where a line's text lives.
rw::Text* holderText(const rw::Weak<rw::Object>& holder, int slot) {
  rw::Object* h = holder.get();
  rw::Object* line = h ? h->child(static_cast<size_t>(slot)) : nullptr;
  rw::Object* text = line ? line->child(0) : nullptr;
  return text ? text->getComponent<rw::Text>() : nullptr;
}

void setIfChanged(rw::Text* t, std::string s) {
  if (t && t->text != s) t->text = std::move(s);
}

std::string ratio(int done, int required) {
  return std::to_string(done) + "/" + std::to_string(required);
}

}  // namespace

int GameManager::enemyHelisForLevel(int level) {
  constexpr int n = static_cast<int>(std::size(kEnemyHelis));
  return level >= 1 && level <= n ? kEnemyHelis[level - 1] : 0;
}

int GameManager::alliesHomeForLevel(int level) {
  for (const AlliesHome& a : kAlliesHome)
    if (a.level == level) return a.allies;
  return 0;
}

void GameManager::countAllies() {
  if (ValuesSettingScript* v = valuesSettingScript.get())
    TotalAllies = GrandTotalAllies = v->getNumberOfAllies();
  AlliesOnTheWay = GrandTotalAllies;
  const int wanted = alliesHomeForLevel(CurrentLvl);
  // A quota the level's allies cannot meet would leave the mission unwinnable.
  if (wanted > GrandTotalAllies)
    rw::log::warn("level {} asks {} allies home but has {} protected", CurrentLvl, wanted,
                  GrandTotalAllies);
  MinimumAlliesReachTarget = std::min(wanted, GrandTotalAllies);
}

void GameManager::ProtectedAllyLost(bool wasHome) {
  TotalAllies -= 1;
  if (!wasHome) AlliesOnTheWay -= 1;
}

void GameManager::ProtectedAllyHome() {
  MinimumAlliesReachTarget -= 1;
  AlliesOnTheWay -= 1;
}

void GameManager::RouteEnded(RouteArrival who, int level) {
  if (isDefenceLevel(level)) {
    if (who == RouteArrival::Enemy) isGameOver = true;
  } else if (isEscortLevel(level)) {
    if (who != RouteArrival::Enemy)
      if (rw::Object* button = GameCompleteButton.get()) button->setActive(true);
  } else if (level == 17 && who == RouteArrival::ProtectedAlly) {
    ProtectedAllyHome();
  }
}

rw::Text* GameManager::lineText(int slot) const {
  return slot >= 0 && slot < 10 ? (this->*kLineFields[slot]).get() : nullptr;
}

void GameManager::appendTargetLine(const std::string& label, int kind) {
  const size_t i = static_cast<size_t>(IndexToActivateTxt);
  if (i >= TargetName.size()) TargetName.resize(i + 1);
  if (i >= IndexToDisplayTxt.size()) IndexToDisplayTxt.resize(i + 1);
  TargetName[i] = label;
  IndexToDisplayTxt[i] = kind;
  ++IndexToActivateTxt;
}

void GameManager::objectiveSetup() {
  totalTanks = totalCheckPosts = TotalEnemis = TotalWarships = TotalAntinas = TotalTrucks =
      TotalTurrets = 0;
  TotalEnemiesHeli = enemyHelisForLevel(Handoff::SelectedLevel);
  LetNoneThrough = isDefenceLevel(Handoff::SelectedLevel) ? 1 : 0;

  for (int slot = 0; slot < 10; ++slot) {
    rw::Weak<rw::Text>& f = this->*kLineFields[slot];
    if (!f) f = holderText(TargetTextsActObj, slot);
  }

  TargetName.assign(15, {});
  IndexToDisplayTxt.assign(15, 0);
  IndexToActivateTxt = 0;
  for (const ObjectiveKind& k : kObjectiveKinds) {
    if (this->*k.required <= 0) continue;
    // The allies' line is the one to keep alive, not to destroy.
    if (k.kind == kAlliesKind)
      if (rw::Text* t = holderText(TargetTextsActObj, IndexToActivateTxt))
        t->color = rw::Color{0, 1, 0, 1};
    appendTargetLine(k.label ? k.label : customEnemyname, k.kind);
  }

  if (rw::Object* holder = TargetTextsActObj.get())
    for (size_t i = 0; i < holder->childCount(); ++i)
      holder->child(i)->setActive(static_cast<int>(i) < IndexToActivateTxt);

  show(RemainingChkPts, false);
  ShouldSupplies = RequiredSupples >= 1;
}

std::string GameManager::kindText(int kind) const {
  if (kind == kAlliesKind) return ratio(TotalAllies, GrandTotalAllies);
  if (kind == kSuppliesKind) return RequiredSupplesString;
  if (kind == kDefenceKind) return std::to_string(EnemiesOnTheWay) + " coming";
  const ValuesSettingScript* v = valuesSettingScript.get();
  for (const ObjectiveKind& k : kObjectiveKinds)
    if (k.kind == kind && k.done) return ratio(v ? v->*k.done : 0, this->*k.required);
  return {};
}

// Slot 0 carries the fixed prefix whatever its kind; the others their own label.
void GameManager::objectiveRefresh() {
  for (int slot = 0; slot < 10; ++slot) {
    rw::Text* t = lineText(slot);
    if (!t) continue;
    const size_t i = static_cast<size_t>(slot);
    const int kind = i < IndexToDisplayTxt.size() ? IndexToDisplayTxt[i] : 0;
    const std::string label =
        slot == 0 ? "Enemies: " : (i < TargetName.size() ? TargetName[i] : "") + ": ";
    setIfChanged(t, label + kindText(kind));
  }
}

void GameManager::supplyTextRefresh() {
  if (ShouldSupplies) RequiredSupplesString = std::to_string(RequiredSupples);
  setIfChanged(lineText(9), RequiredSupplesString);
}

void GameManager::completionTest() {
  // Fewer allies left on their way than are still to come home: the mission cannot be won.
  if (MinimumAlliesReachTarget > 0 && AlliesOnTheWay < MinimumAlliesReachTarget) {
    isGameOver = true;
    return;
  }
  const ValuesSettingScript* v = valuesSettingScript.get();
  if (!v) return;
  for (const ObjectiveKind& k : kObjectiveKinds)
    if (k.done && v->*k.done < this->*k.required) return;
  if (TargetsCounter >= 1 || RequiredSupples >= 1 || MinimumAlliesReachTarget > 0) return;
  // One message sequence per frame until the first one has raised the flag: the later ones
  // would only repeat it, and while the rate dialog holds play they would pile up.
  if (!isGameComplete) startSequence(endMessage());
  // A stored index outside 0..3 (4 after the last message, or a damaged store) starts over.
  if (gameOvermsgNum >= 4 || gameOvermsgNum < 0) {
    gameOvermsgNum = 0;
    rw::prefs().setInt(keys::GameOverMsg, 0);
  }
  show(GameoverMsgPanel, true);
  const size_t i = static_cast<size_t>(gameOvermsgNum);
  setText(GameOverMsgTxt, i < GameOverMsg.size() ? GameOverMsg[i] : std::string());
}

rw::Sequence GameManager::endMessage() {
  co_await rw::seconds(2);
  show(GameoverMsgPanel, false);
  rw::prefs().setInt(keys::GameOverMsg, gameOvermsgNum + 1);
  isGameComplete = true;
}
