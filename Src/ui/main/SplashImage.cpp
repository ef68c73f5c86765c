#include "ui/main/SplashImage.h"

namespace {

// A night-blue field with a stack of three database disks and a curved arrow around them (a
// backup going round); the product name is drawn by the window over the free left part.
constexpr char kSplashSvg[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="626" height="358" viewBox="0 0 626 358">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1d4e89"/>
      <stop offset="1" stop-color="#0b2545"/>
    </linearGradient>
    <linearGradient id="disk" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#5fa8d3"/>
      <stop offset="0.5" stop-color="#cae9ff"/>
      <stop offset="1" stop-color="#5fa8d3"/>
    </linearGradient>
  </defs>
  <rect width="626" height="358" fill="url(#sky)"/>
  <rect y="286" width="626" height="72" fill="#f4f7fb"/>
  <rect y="282" width="626" height="4" fill="#f29e4c"/>
  <g transform="translate(470 70)">
    <path d="M-60 150 A 95 95 0 1 1 72 150" fill="none" stroke="#f29e4c" stroke-width="12" stroke-linecap="round"/>
    <path d="M52 132 L 92 142 L 70 176 Z" fill="#f29e4c"/>
    <g>
      <rect x="-48" y="40" width="96" height="110" fill="url(#disk)"/>
      <ellipse cx="0" cy="150" rx="48" ry="16" fill="#5fa8d3"/>
      <ellipse cx="0" cy="113" rx="48" ry="16" fill="none" stroke="#1d4e89" stroke-width="3"/>
      <ellipse cx="0" cy="77" rx="48" ry="16" fill="none" stroke="#1d4e89" stroke-width="3"/>
      <ellipse cx="0" cy="40" rx="48" ry="16" fill="#cae9ff" stroke="#1d4e89" stroke-width="3"/>
    </g>
  </g>
</svg>)svg";

}  // namespace

wxBitmapBundle SplashImage() { return wxBitmapBundle::FromSVG(kSplashSvg, wxSize(626, 358)); }
