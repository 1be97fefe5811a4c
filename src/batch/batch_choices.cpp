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

std::string ApplyTypedChoices(const TBatchRequest& request, TOptionLists& lists) {
  struct TTyped {
    const char* option;
    const std::string& wanted;
    TOptionList& list;
  };
  const TTyped typed[] = {{"--size", request.size, lists.size},
                          {"--quality", request.quality, lists.video},
                          {"--audio", request.audio, lists.audio},
                          {"--channels", request.channels, lists.channel}};
  for (const TTyped& choice : typed) {
    if (choice.wanted.empty()) continue;
    const std::string profile = "profile " + std::to_string(request.profile);
    // The window offers no choice in a list it has disabled.
    if (!choice.list.enabled)
      return std::string(choice.option) + ": " + profile + " has no choice here";
    const int position = FindChoice(choice.list, choice.wanted);
    if (position < 0)
      return std::string(choice.option) + ": \"" + choice.wanted + "\" is not one of " + profile +
             "'s: " + ChoiceLine(choice.list);
    choice.list.selected = position;
  }
  return {};
}

}  // namespace fp
