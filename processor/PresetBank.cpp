/*
 * Builds the fixed bank of 1000 factory sounds at compile time from two parallel tables read by
 * the same index: entryNames in bank order and the tuning rows of PresetBankTable.inc. makeEntries
 * derives each entry's category and seed from its index alone, copies the name and gain, and
 * expands the row's darkening step into a warmth addition and a cutoff factor through
 * darkeningSteps. The finished constexpr array is copied once into a function-local static vector,
 * which presetBank hands out by const reference. categoryNames sits beside the bank and is indexed
 * by the category each entry gets.
 */
#include "PresetBank.h"

#include <array>
#include <cstddef>
#include <iterator>

// Order matters: makeEntries gives entries 0-124 category 0, 125-249 category 1 and so on, so the
// first name labels the first block of entryNames and the eighth the last, as the block comments
// there show.
const char* const categoryNames[choiceCount<SoundCategory>] = {
    "BAS", "LEAD", "PLOCK", "MATTA", "SEKVENS", "STAB", "MASKIN", "KLONK"
};

namespace
{
// Must equal the length of both tables, which the static_asserts below enforce; divided by
// entriesPerCategory it gives the eight category blocks.
constexpr int bankSize = 1000;
// Both category and seed are computed from this, so changing it moves every entry to another
// category and seed; an index already saved in a state or undo snapshot would then name a
// different sound.
constexpr int entriesPerCategory = 125;

// UTF-8 names in bank order.
constexpr const char* entryNames[] = {
    // 0 BAS: entries 0-124
    "Sotig Container", "Lös Radar", "Krossad Lampa", "Mörk Balk", "Svävande Våg", "Svettig Tunnel",
    "Sömnig Docka", "Svävande Kugge", "Gnisslande Signal", "Pulserande Spegel", "Snurrig Pump",
    "Hal Korpask", "Matt Spegel", "Lös Turbin", "Frusen Lucka", "Vaken Kolv", "Svävande Lykta",
    "Mullrande Fläkt", "Mörk Trappa", "Sotig Fjäder", "Rostig Plåt", "Gnisslande Natt",
    "Studsande Ventil", "Böjd Pump", "Gammal Hamn", "Sotig Vägg", "Het Container", "Glödande Bult",
    "Andande Kabel", "Elektrisk Ventil", "Hes Korpask", "Svettig Motor", "Frusen Kabel",
    "Lysande Mätare", "Vriden Valv", "Vaken Lyftkran", "Läckande Natt", "Trasig Spegel",
    "Svävande Turbin", "Spräckt Pump", "Studsande Valv", "Mullrande Ventil", "Mullrande Hamn",
    "Vaken Tunnel", "Brusande Spole", "Blank Signal", "Gammal Våg", "Krossad Hamn", "Svävande Tak",
    "Tyst Bro", "Brusande Fjäder", "Elektrisk Silo", "Sur Bro", "Pulserande Transistor", "Oljig Relä",
    "Oljig Spegel", "Spräckt Fläkt", "Glödande Ventil", "Kall Gnista", "Spräckt Smedja", "Moldraig Ugn",
    "Vriden Trappa", "Skev Press", "Kantig Press", "Lös Tak", "Våt Generator", "Studsande Lykta",
    "Trasig Lykta", "Blank Våg", "Sned Spegel", "Pulserande Silo", "Vibrerande Lykta", "Dammig Docka",
    "Sur Tunnel", "Pulserande Fjäder", "Frusen Hiss", "Tung Schakt", "Sotig Fläkt",
    "Läckande Container", "Vibrerande Fläkt", "Dammig Signal", "Mullrande Golv", "Elektrisk Korpask",
    "Böjd Container", "Böjd Kabel", "Tung Kedja", "Gnisslande Relä", "Het Kabel", "Våt Tak", "Hes Ugn",
    "Spräckt Valv", "Gammal Transistor", "Tyst Rör", "Snurrig Lyftkran", "Oljig Spole", "Tung Kugge",
    "Blank Kaj", "Gnisslande Ugn", "Vaken Generator", "Trasig Bro", "Sotig Schakt", "Krossad Sonar",
    "Kall Valv", "Våt Balk", "Rostig Spegel", "Frusen Kugge", "Oljig Trappa", "Vaken Valv",
    "Kantig Bult", "Brusande Ratt", "Gnisslande Pump", "Tyst Container", "Sned Signal", "Matt Tunnel",
    "Matt Tak", "Kantig Stål", "Sotig Våg", "Rund Kedja", "Sned Lucka", "Matt Docka",
    "Glödande Kondensator", "Svävande Lampa", "Studsande Puls", "Pulserande Pråm", "Krossad Spegel",
    // 1 LEAD: entries 125-249
    "Sur Press", "Hal Spole", "Mullrande Pråm", "Studsande Ånga", "Tyst Dimma", "Moldraig Schakt",
    "Sned Fjäder", "Böjd Balk", "Oljig Kran", "Brusande Hiss", "Blank Plåt", "Moldraig Sonar",
    "Hes Gnista", "Tung Lyftkran", "Hal Generator", "Rund Plåt", "Kantig Container", "Sotig Gnista",
    "Rostig Hiss", "Smält Ventil", "Matt Lucka", "Vaken Smedja", "Dammig Rör", "Frusen Mutter",
    "Rund Transistor", "Sned Hiss", "Blank Vägg", "Mörk Rör", "Frusen Våg", "Vriden Lampa", "Kall Spak",
    "Sur Hiss", "Mörk Natt", "Glödande Plåt", "Böjd Mätare", "Lysande Plåt", "Tung Kolv", "Rund Pump",
    "Mullrande Relä", "Sur Kedja", "Dammig Transistor", "Matt Lykta", "Het Natt", "Svävande Pråm",
    "Svettig Hamn", "Trasig Rör", "Vriden Korpask", "Matt Bro", "Hal Press", "Böjd Galler", "Hes Våg",
    "Vaken Plåt", "Brusande Spegel", "Blank Lyftkran", "Krossad Docka", "Våt Lykta", "Kantig Puls",
    "Hes Golv", "Sömnig Relä", "Vaken Ratt", "Lysande Schakt", "Matt Pump", "Mullrande Turbin",
    "Rund Dimma", "Vriden Pråm", "Gammal Ånga", "Rostig Lucka", "Dammig Kran", "Sur Fläkt",
    "Spräckt Trappa", "Andande Ånga", "Rund Trappa", "Böjd Lyftkran", "Böjd Fjäder", "Frusen Lyftkran",
    "Rund Vägg", "Trasig Motor", "Krossad Våg", "Lös Lyftkran", "Frusen Trappa", "Het Press",
    "Dammig Golv", "Vibrerande Tunnel", "Andande Press", "Gnisslande Korpask", "Kall Spole",
    "Böjd Ånga", "Läckande Kugge", "Smält Puls", "Dammig Ånga", "Rostig Docka", "Elektrisk Kabel",
    "Böjd Plåt", "Studsande Tunnel", "Andande Pråm", "Smält Sonar", "Lysande Natt",
    "Elektrisk Container", "Tyst Trappa", "Blank Spegel", "Våt Våg", "Sned Kondensator",
    "Läckande Hamn", "Sur Bult", "Trasig Generator", "Sned Kugge", "Tyst Plåt", "Lös Ventil",
    "Vriden Kolv", "Sömnig Puls", "Tyst Lyftkran", "Studsande Mutter", "Våt Kondensator",
    "Vibrerande Radar", "Kantig Kedja", "Gammal Pump", "Läckande Vägg", "Trasig Fjäder", "Böjd Natt",
    "Sotig Silo", "Trasig Kedja", "Gnisslande Valv", "Smält Lykta", "Tung Fjäder", "Vriden Generator",
    // 2 PLOCK: entries 250-374
    "Tyst Schakt", "Snurrig Kaj", "Spräckt Relä", "Kantig Mätare", "Tung Valv", "Vibrerande Balk",
    "Kantig Lampa", "Andande Ugn", "Läckande Lyftkran", "Kall Puls", "Tung Mutter", "Moldraig Plåt",
    "Lysande Fjäder", "Spräckt Tunnel", "Svettig Ventil", "Pulserande Kran", "Svävande Trappa",
    "Blank Ventil", "Spräckt Radar", "Pulserande Lyftkran", "Glödande Sonar", "Hal Fläkt",
    "Elektrisk Puls", "Matt Gnista", "Sotig Signal", "Frusen Golv", "Rund Gnista", "Gammal Gnista",
    "Vaken Ventil", "Elektrisk Bro", "Hes Kaj", "Glödande Radar", "Snurrig Spegel", "Vaken Galler",
    "Sned Transistor", "Våt Puls", "Vriden Signal", "Oljig Sonar", "Spräckt Generator",
    "Läckande Fläkt", "Elektrisk Trappa", "Elektrisk Spegel", "Gammal Golv", "Svävande Rör",
    "Svävande Kaj", "Läckande Galler", "Dammig Smedja", "Andande Radar", "Gnisslande Ratt",
    "Spräckt Container", "Läckande Pump", "Rostig Ugn", "Sotig Golv", "Oljig Ugn", "Läckande Lucka",
    "Spräckt Bult", "Glödande Transistor", "Sömnig Kran", "Rund Kaj", "Lös Schakt", "Vaken Spole",
    "Svävande Generator", "Lös Fläkt", "Matt Stål", "Krossad Ventil", "Snurrig Tak", "Het Sonar",
    "Frusen Turbin", "Lysande Bult", "Studsande Stål", "Snurrig Kolv", "Lysande Valv", "Trasig Mätare",
    "Kall Plåt", "Lysande Sonar", "Vriden Mutter", "Oljig Bro", "Sned Kran", "Trasig Ugn", "Kall Kaj",
    "Smält Turbin", "Mullrande Lucka", "Hal Kran", "Mörk Ånga", "Tung Spegel", "Vaken Mutter",
    "Sned Valv", "Dammig Lucka", "Sotig Spak", "Kantig Spak", "Vriden Galler", "Brusande Fläkt",
    "Läckande Dimma", "Snurrig Valv", "Lysande Motor", "Moldraig Spole", "Matt Valv", "Sömnig Mutter",
    "Studsande Pump", "Mullrande Dimma", "Rund Valv", "Frusen Signal", "Tung Golv", "Studsande Rör",
    "Vaken Signal", "Moldraig Dimma", "Svävande Spegel", "Studsande Spole", "Tung Hamn",
    "Vibrerande Tak", "Smält Container", "Svettig Plåt", "Brusande Bult", "Mullrande Puls",
    "Svävande Silo", "Mullrande Mätare", "Lysande Turbin", "Gammal Press", "Smält Kolv",
    "Lysande Gnista", "Sned Plåt", "Sur Tak", "Spräckt Signal", "Brusande Korpask", "Krossad Kabel",
    // 3 MATTA: entries 375-499
    "Vriden Bult", "Brusande Hamn", "Vaken Sonar", "Mörk Våg", "Lysande Lyftkran",
    "Svettig Kondensator", "Skev Våg", "Läckande Golv", "Mörk Generator", "Gammal Kedja", "Sotig Spole",
    "Läckande Mutter", "Sur Hamn", "Vriden Kabel", "Dammig Dimma", "Oljig Kedja", "Lysande Lucka",
    "Moldraig Bult", "Sned Lyftkran", "Rund Mätare", "Läckande Kabel", "Kall Press", "Hes Hiss",
    "Elektrisk Golv", "Mörk Pråm", "Kantig Kolv", "Tung Tunnel", "Krossad Tunnel", "Skev Puls",
    "Hes Lucka", "Sur Ratt", "Sömnig Bult", "Sömnig Sonar", "Andande Gnista", "Våt Fläkt", "Böjd Dimma",
    "Krossad Transistor", "Smält Dimma", "Lysande Ratt", "Svettig Ratt", "Smält Natt", "Rostig Fjäder",
    "Vibrerande Bult", "Gammal Mutter", "Sotig Plåt", "Oljig Galler", "Skev Silo", "Brusande Galler",
    "Sur Pråm", "Vriden Fläkt", "Svettig Galler", "Mörk Kugge", "Blank Motor", "Mörk Turbin",
    "Rostig Press", "Gnisslande Ånga", "Mullrande Ström", "Gnisslande Transistor", "Mullrande Tak",
    "Spräckt Pråm", "Brusande Schakt", "Moldraig Silo", "Pulserande Ånga", "Läckande Smedja",
    "Blank Ugn", "Blank Lucka", "Vibrerande Turbin", "Svettig Lucka", "Matt Kolv", "Glödande Kabel",
    "Krossad Bro", "Böjd Sonar", "Vibrerande Kabel", "Andande Lyftkran", "Läckande Tunnel",
    "Skev Ström", "Frusen Kondensator", "Glödande Tunnel", "Studsande Golv", "Tyst Natt",
    "Frusen Docka", "Krossad Pråm", "Svettig Radar", "Pulserande Trappa", "Frusen Dimma", "Vaken Hiss",
    "Tung Bro", "Sur Sonar", "Rostig Relä", "Elektrisk Radar", "Böjd Transistor", "Andande Korpask",
    "Studsande Spegel", "Sotig Kaj", "Brusande Ventil", "Kall Tak", "Kantig Pråm", "Vaken Tak",
    "Mörk Kran", "Skev Gnista", "Rostig Schakt", "Snurrig Bro", "Krossad Signal", "Studsande Korpask",
    "Kantig Rör", "Trasig Silo", "Vriden Kondensator", "Kantig Mutter", "Vibrerande Mutter",
    "Vaken Kugge", "Het Ånga", "Kantig Motor", "Smält Mätare", "Smält Vägg", "Vibrerande Vägg",
    "Svettig Balk", "Böjd Tunnel", "Smält Smedja", "Sotig Tak", "Sömnig Valv", "Het Rör", "Rund Schakt",
    "Moldraig Kondensator", "Pulserande Container", "Böjd Hamn",
    // 4 SEKVENS: entries 500-624
    "Lös Golv", "Gnisslande Kondensator", "Sömnig Press", "Smält Kabel", "Studsande Silo", "Skev Lykta",
    "Moldraig Ventil", "Oljig Ratt", "Spräckt Kolv", "Blank Mutter", "Moldraig Tunnel", "Vaken Kabel",
    "Andande Silo", "Spräckt Våg", "Hal Lucka", "Gammal Schakt", "Glödande Dimma", "Böjd Puls",
    "Skev Tunnel", "Tung Natt", "Oljig Kugge", "Andande Stål", "Trasig Golv", "Gnisslande Kabel",
    "Glödande Relä", "Vriden Ratt", "Vaken Pråm", "Elektrisk Transistor", "Vaken Lampa",
    "Gammal Lyftkran", "Sur Kran", "Sned Ugn", "Skev Valv", "Hes Mätare", "Vaken Balk", "Glödande Våg",
    "Trasig Galler", "Trasig Bult", "Tyst Lampa", "Sur Ånga", "Böjd Stål", "Lös Kabel", "Tyst Spak",
    "Lysande Docka", "Spräckt Balk", "Kall Stål", "Vriden Spegel", "Elektrisk Stål", "Mörk Lucka",
    "Gammal Turbin", "Moldraig Vägg", "Kall Dimma", "Moldraig Hamn", "Rund Spole", "Oljig Tak",
    "Kall Lykta", "Matt Transistor", "Pulserande Kondensator", "Matt Natt", "Läckande Kaj", "Lös Lucka",
    "Andande Bro", "Mullrande Generator", "Lysande Ånga", "Gammal Bro", "Gammal Tunnel", "Mörk Ugn",
    "Vibrerande Generator", "Kall Silo", "Svettig Natt", "Mörk Gnista", "Vriden Relä", "Andande Sonar",
    "Smält Våg", "Oljig Stål", "Skev Fläkt", "Pulserande Lykta", "Svettig Kaj", "Tyst Ugn",
    "Krossad Radar", "Gammal Ugn", "Svettig Kabel", "Moldraig Stål", "Matt Relä", "Gammal Trappa",
    "Het Golv", "Andande Balk", "Elektrisk Docka", "Glödande Spole", "Brusande Kolv", "Sotig Mätare",
    "Lysande Hiss", "Snurrig Signal", "Böjd Vägg", "Kall Radar", "Hes Ratt", "Blank Kondensator",
    "Hal Ånga", "Sotig Ventil", "Våt Lyftkran", "Het Ugn", "Rostig Pump", "Blank Korpask", "Skev Docka",
    "Hes Ånga", "Brusande Kugge", "Gammal Puls", "Spräckt Rör", "Pulserande Galler",
    "Pulserande Signal", "Gammal Lampa", "Brusande Kran", "Hal Mätare", "Spräckt Lykta",
    "Dammig Mutter", "Hal Stål", "Matt Kondensator", "Smält Mutter", "Moldraig Bro", "Het Kran",
    "Elektrisk Gnista", "Sned Spole", "Frusen Fjäder", "Elektrisk Mutter", "Sotig Lampa",
    // 5 STAB: entries 625-749
    "Skev Korpask", "Pulserande Fläkt", "Vibrerande Stål", "Lysande Kaj", "Blank Galler", "Rund Balk",
    "Skev Kabel", "Tyst Transistor", "Andande Spole", "Rostig Lykta", "Smält Motor", "Kantig Ratt",
    "Glödande Gnista", "Vriden Spole", "Studsande Bro", "Glödande Schakt", "Mullrande Motor",
    "Andande Signal", "Hal Motor", "Sur Radar", "Studsande Radar", "Svettig Signal", "Smält Stål",
    "Frusen Motor", "Dammig Pump", "Mörk Fjäder", "Oljig Ånga", "Svävande Stål", "Elektrisk Valv",
    "Sned Lampa", "Sur Gnista", "Blank Spak", "Vibrerande Puls", "Sur Balk", "Andande Spak",
    "Frusen Ström", "Vriden Plåt", "Tung Mätare", "Skev Kran", "Sur Kaj", "Krossad Motor",
    "Kantig Smedja", "Frusen Ratt", "Mörk Spole", "Vaken Mätare", "Lös Trappa", "Tyst Spegel",
    "Läckande Kolv", "Vaken Gnista", "Lysande Spole", "Sotig Puls", "Elektrisk Kedja", "Krossad Mutter",
    "Sömnig Turbin", "Gammal Generator", "Sur Lykta", "Brusande Trappa", "Hes Transistor",
    "Trasig Press", "Rostig Ventil", "Kantig Ventil", "Kall Kedja", "Moldraig Ånga", "Gnisslande Lucka",
    "Spräckt Natt", "Spräckt Mätare", "Matt Ventil", "Sur Trappa", "Mörk Hiss", "Krossad Kondensator",
    "Frusen Ugn", "Tung Tak", "Svävande Press", "Krossad Silo", "Tyst Bult", "Hes Schakt",
    "Gnisslande Ström", "Andande Rör", "Sur Signal", "Andande Kran", "Smält Lampa", "Rostig Våg",
    "Gnisslande Våg", "Sur Generator", "Hal Ratt", "Het Lykta", "Krossad Spole", "Sotig Stål",
    "Trasig Smedja", "Rostig Rör", "Snurrig Galler", "Matt Korpask", "Oljig Puls", "Andande Pump",
    "Studsande Mätare", "Blank Kugge", "Elektrisk Kaj", "Rostig Puls", "Svävande Puls", "Kall Kabel",
    "Böjd Kondensator", "Kall Signal", "Moldraig Kedja", "Oljig Balk", "Matt Generator", "Rund Mutter",
    "Skev Ratt", "Krossad Plåt", "Snurrig Plåt", "Sur Relä", "Gammal Dimma", "Böjd Kran",
    "Smält Schakt", "Brusande Ånga", "Skev Lyftkran", "Sned Mätare", "Mullrande Kran", "Sned Ventil",
    "Böjd Ugn", "Svettig Bult", "Frusen Sonar", "Het Turbin", "Våt Trappa", "Kantig Schakt",
    "Sömnig Kaj",
    // 6 MASKIN: entries 750-874
    "Andande Fjäder", "Rostig Fläkt", "Glödande Valv", "Gammal Fjäder", "Spräckt Puls", "Tyst Gnista",
    "Svettig Spole", "Andande Dimma", "Frusen Mätare", "Sömnig Rör", "Frusen Kran", "Vaken Puls",
    "Tung Ugn", "Sotig Lyftkran", "Pulserande Rör", "Het Ström", "Lös Generator", "Vaken Dimma",
    "Mörk Signal", "Sur Galler", "Dammig Generator", "Matt Mutter", "Lös Kaj", "Mörk Lykta",
    "Sur Transistor", "Gammal Container", "Skev Mutter", "Sotig Bro", "Lysande Generator",
    "Trasig Lyftkran", "Moldraig Golv", "Glödande Mutter", "Läckande Lykta", "Mullrande Kondensator",
    "Rostig Pråm", "Lös Silo", "Studsande Pråm", "Vaken Ström", "Rostig Silo", "Rostig Mutter",
    "Kantig Lyftkran", "Gnisslande Silo", "Pulserande Mätare", "Kall Ånga", "Gnisslande Motor",
    "Elektrisk Kondensator", "Pulserande Hamn", "Hal Tak", "Andande Kaj", "Spräckt Kedja",
    "Svettig Mätare", "Mörk Bro", "Matt Kugge", "Tung Kran", "Smält Korpask", "Hal Hiss",
    "Rostig Smedja", "Rund Smedja", "Spräckt Bro", "Hal Galler", "Spräckt Hamn", "Sned Korpask",
    "Svävande Relä", "Kantig Ström", "Vriden Vägg", "Lös Gnista", "Hes Container", "Kantig Docka",
    "Krossad Korpask", "Trasig Signal", "Tung Gnista", "Lös Pump", "Våt Container", "Svettig Docka",
    "Våt Natt", "Elektrisk Vägg", "Blank Silo", "Krossad Turbin", "Kantig Golv", "Gammal Sonar",
    "Brusande Bro", "Brusande Rör", "Skev Bult", "Tung Turbin", "Mullrande Korpask", "Rund Container",
    "Rund Ånga", "Smält Valv", "Tung Kaj", "Hes Kran", "Vibrerande Valv", "Het Mätare", "Smält Lucka",
    "Het Trappa", "Mörk Ström", "Lös Våg", "Oljig Hamn", "Matt Bult", "Andande Hamn", "Spräckt Turbin",
    "Snurrig Kran", "Kall Korpask", "Krossad Lyftkran", "Sned Pråm", "Kall Galler", "Läckande Ventil",
    "Gnisslande Hiss", "Sömnig Spole", "Snurrig Container", "Tyst Galler", "Kall Motor", "Hal Trappa",
    "Oljig Golv", "Gammal Spole", "Vibrerande Motor", "Brusande Smedja", "Vibrerande Fjäder",
    "Sömnig Kugge", "Kall Generator", "Svettig Fjäder", "Kantig Spegel", "Svävande Dimma", "Sotig Kran",
    "Kall Natt", "Vriden Stål",
    // 7 KLONK: entries 875-999
    "Läckande Spole", "Vaken Spak", "Kall Pump", "Sur Mätare", "Våt Ventil", "Andande Kondensator",
    "Kantig Natt", "Våt Spegel", "Tyst Kabel", "Mörk Pump", "Kall Bro", "Svävande Ström", "Het Smedja",
    "Vibrerande Rör", "Sömnig Golv", "Gammal Fläkt", "Mullrande Kaj", "Oljig Lykta", "Skev Mätare",
    "Trasig Lampa", "Oljig Silo", "Vaken Våg", "Elektrisk Ugn", "Rostig Kran", "Dammig Motor",
    "Smält Pump", "Gnisslande Kran", "Sned Schakt", "Hes Ström", "Våt Radar", "Studsande Kolv",
    "Spräckt Ånga", "Brusande Natt", "Matt Lyftkran", "Spräckt Vägg", "Trasig Puls", "Svettig Lyftkran",
    "Dammig Relä", "Lysande Transistor", "Gammal Kondensator", "Sur Vägg", "Oljig Bult",
    "Vriden Tunnel", "Tung Ratt", "Sömnig Ström", "Gnisslande Mutter", "Mullrande Fjäder",
    "Brusande Relä", "Tung Pump", "Sömnig Bro", "Vibrerande Korpask", "Hal Dimma", "Pulserande Sonar",
    "Moldraig Korpask", "Mullrande Tunnel", "Mullrande Rör", "Böjd Radar", "Glödande Hiss",
    "Pulserande Bult", "Kall Lyftkran", "Vibrerande Bro", "Läckande Hiss", "Våt Transistor",
    "Skev Pråm", "Hal Lampa", "Tyst Ström", "Vriden Ventil", "Brusande Tak", "Smält Kugge",
    "Trasig Kaj", "Krossad Kedja", "Smält Golv", "Frusen Korpask", "Glödande Fläkt", "Mullrande Smedja",
    "Sur Mutter", "Andande Kolv", "Vaken Hamn", "Läckande Bult", "Frusen Generator", "Frusen Galler",
    "Brusande Lucka", "Spräckt Gnista", "Skev Spole", "Dammig Bro", "Dammig Kabel", "Elektrisk Våg",
    "Matt Hamn", "Andande Plåt", "Rund Pråm", "Pulserande Hiss", "Våt Galler", "Sömnig Trappa",
    "Mullrande Balk", "Sotig Lucka", "Krossad Tak", "Matt Radar", "Studsande Kedja", "Sömnig Balk",
    "Lysande Smedja", "Rund Ugn", "Dammig Tunnel", "Blank Fjäder", "Mörk Ratt", "Hal Signal",
    "Frusen Balk", "Snurrig Relä", "Elektrisk Tunnel", "Snurrig Silo", "Spräckt Spak", "Hes Fjäder",
    "Snurrig Puls", "Spräckt Schakt", "Svettig Relä", "Vibrerande Hiss", "Oljig Fläkt",
    "Dammig Lyftkran", "Sur Stål", "Glödande Ratt", "Sur Silo", "Läckande Kedja", "Brusande Lykta",
    "Glödande Pråm", "Hes Spegel", "Rund Ström",
};

// One row of the included table per bank entry, in the same order as entryNames, so row i tunes
// the sound named entryNames[i].
struct Tuning
{
    // Copied unchanged into PresetEntry::gain.
    float gain;
    // An index into darkeningSteps, so only 0 to 3 are usable; because allEntries is built in a
    // constant expression, an out-of-range step stops the build instead of reading past the array.
    int darkeningStep;
};

// The included rows are aggregate-initialised in field order, gain first and step second, so each
// row in the file must list them that way.
constexpr Tuning entryTuning[] = {
#include "PresetBankTable.inc"
};

// Together with the next check this turns a name added without a tuning row, or a row without a
// name, into a build error rather than silently shifting every later entry's tuning.
static_assert(std::size(entryNames) == bankSize, "one name per entry");
static_assert(std::size(entryTuning) == bankSize, "one tuning row per entry");

// The whole bank as one compile-time list: category and seed follow from the index.
constexpr std::array<PresetEntry, bankSize> makeEntries()
{
    // Every element starts with PresetEntry's defaults; the loop then overwrites all six fields,
    // so nothing depends on those defaults.
    std::array<PresetEntry, bankSize> entries {};
    for (int i = 0; i < bankSize; ++i)
    {
        // Row and entry share the index i; that the two tables line up rests only on their order
        // and the size checks above.
        const Tuning& t = entryTuning[i];
        PresetEntry& e = entries[static_cast<std::size_t>(i)];
        // Integer division gives the block: i = 300 gives 300 / 125 = 2, the third category,
        // matching the block comments in entryNames; i = 999 gives 7.
        e.category = i / entriesPerCategory;
        // The seed restarts in each category, so entries 0, 125, 250 and so on all get seed 7 and
        // differ only by category. Within a category each seed is distinct, from 7 up to 7 + 31 *
        // 124 = 3851; for i = 300, 300 % 125 = 50 gives 7 + 31 * 50 = 1557.
        e.seed = 7 + 31 * (i % entriesPerCategory);
        // The pointer refers to a string literal with static storage, which is why entries and the
        // copies made of them can keep it without owning the text.
        e.name = entryNames[i];
        e.gain = t.gain;
        // The step is looked up twice, once per field: step 2 gives a warmth addition of 0.3 and a
        // cutoff factor of 0.5625, step 0 gives 0 and 1.
        e.warmthAdd = darkeningSteps[t.darkeningStep].warmthAdd;
        e.cutoffScale = darkeningSteps[t.darkeningStep].cutoffScale;
    }
    // Returned by value into a constexpr variable, so the whole loop runs at compile time.
    return entries;
}

// Being constexpr, this forces every table lookup above to be checked by the compiler; the array
// itself never changes at run time.
constexpr std::array<PresetEntry, bankSize> allEntries = makeEntries();
} // namespace

// Callers clamp or check indices against the size of this vector, 1000, before indexing it.
const std::vector<PresetEntry>& presetBank()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // call at the same time; since nothing changes it afterwards, references and element addresses
    // taken from it stay valid for the rest of the program.
    static const std::vector<PresetEntry> bank(allEntries.begin(), allEntries.end());
    // Returned by const reference, so callers share one copy and cannot alter it.
    return bank;
}
