#include "batch/batch_choices.h"

#include <cctype>

#include "platform/text.h"

namespace fp {

namespace {

bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether wanted (lower case) stands in text (lower case) as whole words.
bool HoldsWord(const std::string& text, const std::string& wanted) {
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    const size_t end = at + wanted.size();
    if ((at == 0 || !IsWordCharacter(text[at - 1])) &&
        (end == text.size() || !IsWordCharacter(text[end])))
      return true;
  }
  return false;
}

// The one position whose entry fits, or -1.
int OnlyFit(const TOptionList& list, const auto& fits) {
  int found = -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (!fits(LowerAscii(list.entries[i]))) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

}  // namespace

std::array<const TOptionList*, 4> ListsInOrder(const TOptionLists& lists) {
  return {&lists.size, &lists.video, &lists.audio, &lists.channel};
}

std::array<TOptionList*, 4> ListsInOrder(TOptionLists& lists) {
  return {&lists.size, &lists.video, &lists.audio, &lists.channel};
}

int FindChoice(const TOptionList& list, const std::string& wanted) {
  const std::string lower = LowerAscii(wanted);
  if (lower.empty()) return -1;
  if (lower.find_first_not_of("0123456789") == std::string::npos)
    return lower.size() <= 4 && list.Contains(std::stoi(lower) - 1) ? std::stoi(lower) - 1 : -1;
  if (const int exact = OnlyFit(list, [&](const std::string& entry) { return entry == lower; });
      exact >= 0)
    return exact;
  return OnlyFit(list, [&](const std::string& entry) { return HoldsWord(entry, lower); });
}

std::string ChoiceLine(const TOptionList& list) {
  std::string line;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(i + 1) + " " + list.entries[i];
    if (i == list.selected) line += " *";
  }
  return line;
}

std::string ChosenText(const TOptionLists& lists) {
  std::string text;
  for (size_t i = 0; i < kChoiceOptions.size(); ++i) {
    const TOptionList& list = *ListsInOrder(lists)[i];
    if (!list.enabled || !list.Contains(list.selected)) continue;
    text +=
        std::string(text.empty() ? "" : ", ") + (kChoiceOptions[i] + 2) + " " + list.SelectedText();
  }
  return text;
}

std::string ApplyTypedChoices(const TBatchRequest& request, TOptionLists& lists) {
  const std::array<const std::string*, 4> typed = {&request.size, &request.quality, &request.audio,
                                                   &request.channels};
  const std::string profile = "profile " + std::to_string(request.profile);
  for (size_t i = 0; i < typed.size(); ++i) {
    const std::string& wanted = *typed[i];
    if (wanted.empty()) continue;
    const std::string option = kChoiceOptions[i];
    TOptionList& list = *ListsInOrder(lists)[i];
    // The window offers no choice in a list it has disabled.
    if (!list.enabled) return option + ": " + profile + " has no choice here";
    const int position = FindChoice(list, wanted);
    if (position < 0)
      return option + ": \"" + wanted + "\" is not one of " + profile + "'s: " + ChoiceLine(list);
    list.selected = position;
  }
  return {};
}

}  // namespace fp
