// The device pixel ratios of the screens in use (laptops at 100 % to 175 % and 2, with
// 116.67 % among them, where no length is a whole number of both pixels, and a 4K screen at
// 125 %; phones at 2.25 to 3.5), each with a window of the size such a screen commonly
// gives, in CSS pixels.
export const SCREENS = [
  { ratio: 1, viewport: { width: 1366, height: 768 } },
  { ratio: 1.1, viewport: { width: 1240, height: 700 } },
  { ratio: 1.125, viewport: { width: 1707, height: 960 } },
  { ratio: 1.1667, viewport: { width: 1646, height: 926 } },
  { ratio: 1.25, viewport: { width: 1280, height: 800 } },
  { ratio: 1.25, viewport: { width: 3072, height: 1728 } },
  { ratio: 1.333, viewport: { width: 1440, height: 810 } },
  { ratio: 1.5, viewport: { width: 1280, height: 720 } },
  { ratio: 1.75, viewport: { width: 1097, height: 617 } },
  { ratio: 2, viewport: { width: 1280, height: 800 } },
  { ratio: 2.25, viewport: { width: 853, height: 480 } },
  { ratio: 2.5, viewport: { width: 1024, height: 576 } },
  { ratio: 2.625, viewport: { width: 412, height: 915 } },
  { ratio: 2.75, viewport: { width: 393, height: 873 } },
  { ratio: 3, viewport: { width: 390, height: 844 } },
  { ratio: 3.5, viewport: { width: 412, height: 892 } },
];
