#pragma once

#include <QRegularExpression>
#include <QString>

// The built-in word lists that recognise the parts of a person's name. Each list is built on
// first use, once per process, and never changes.

// A word that belongs to a surname ("van", "de", ...): compared lower-cased.
bool isSurnameParticle(const QString &word);
// A post-nominal suffix (degrees, orders, generational numerals): compared lower-cased with
// every "." removed, so "Ph.D." is "phd".
bool isPostNominal(const QString &word);
// A form of address, title or rank: compared lower-cased after one final "." is dropped.
bool isHonorific(const QString &word);
// Runs of whitespace and commas, the separators between the words of a name.
QRegularExpression nameSeparatorExpression();
