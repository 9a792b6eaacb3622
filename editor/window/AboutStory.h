#pragma once

// The about card's story, in Swedish as the editor shows it. The English texts of the two
// plain runs are pairs of the translation table; the club's name stays as it is.
namespace aboutStory
{
inline constexpr char openingSv[] =
    "Innan synten fanns var det en källare under varvets gamla segelloft, och där nere låg klubben ";
inline constexpr char openingEn[] =
    "Before the synth there was a cellar under the boatyard's old sail loft, and down there was the club ";

inline constexpr char clubName[] = "TJÄRLJUS";

inline constexpr char floorSv[] =
    ". Där lärde jag mig vad en basgång gör med ett rum fullt av folk: hur golvplankorna börjar andas "
    "och axlarna släpper.\n\n"
    "Jag ville att ljuden skulle kännas som klockan två på natten, när lamporna är låga, ingen tittar "
    "på någon och alla ändå rör sig tillsammans. Varma i botten, lite skeva i kanterna, aldrig stilla.\n\n";
inline constexpr char floorEn[] =
    ". That is where I learned what a bass line does to a room full of people: how the floorboards "
    "start to breathe and the shoulders let go.\n\n"
    "I wanted the sounds to feel like two in the morning, when the lights are low, nobody watches "
    "anybody and everyone still moves together. Warm at the bottom, a little crooked at the edges, never still.\n\n";
} // namespace aboutStory
