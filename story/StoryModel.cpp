/*
 * Builds one-line log descriptions of story elements, counting a null option list as 0. Ids and
 * links are printed as stored and not looked up, so an element whose link leads nowhere can still
 * be logged.
 */
#include "story/StoryModel.h"

#include "engine/core/Format.h"

namespace lk {

std::string TextElement::ToString() const {
    return id + ", " + title + ", " + bodyText;
}

std::string ChoiceElement::ToString() const {
    return TextElement::ToString() + Format(", with {0} choices", options ? options->size() : 0);
}

std::string DecisionElement::ToString() const {
    return id + Format(", with {0} options", options ? options->size() : 0);
}

std::string LinkedElement::ToString() const {
    return id + "-->" + linkedID;
}

std::string OptionElement::ToString() const {
    return LinkedElement::ToString() + ", " + title;
}

std::string WeightedLink::ToString() const {
    return LinkedElement::ToString() + ", " + std::to_string(probability);
}

}  // namespace lk
