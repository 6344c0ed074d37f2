#pragma once
// Makers of the filter-description factories, for the audio exports and the projects'
// factory registry: a new factory with one reference, or null without a manager or memory.
namespace orbx {

class IFactory;
class IManager;

IFactory* CreateNormalizeFilterFactory(IManager* manager);
IFactory* CreateEqualizerFilterFactory(IManager* manager);

} // namespace orbx
