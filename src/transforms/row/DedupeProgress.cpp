/*
 * The constructor hands the parent to QObject, which then owns the object.
 */
#include "transforms/row/DedupeProgress.h"

DedupeProgress::DedupeProgress(QObject *parent) : QObject(parent) {}
