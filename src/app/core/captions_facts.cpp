#include "app/core/captions_facts.h"

#include "moc_captions_facts.cpp"
