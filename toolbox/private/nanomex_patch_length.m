function L = nanomex_patch_length(planes, radius, step)
%NANOMEX_PATCH_LENGTH  Rows of a patch matrix: planes*n^2, n = floor(2r/step)+1.
%   Zero when a setting asks for nothing or is unusable (planes below 1,
%   radius below 0, step below 1, an empty or non-numeric setting): the
%   module then copies nothing or refuses the call with its own error.
L = 0;
if isempty(planes) || isempty(radius) || isempty(step) || ...
   ~isnumeric(planes) || ~isnumeric(radius) || ~isnumeric(step)
  return;
end
planes = double(planes(1));
radius = double(radius(1));
step = double(step(1));
if planes >= 1 && radius >= 0 && step >= 1
  L = planes * (floor(2 * radius / step) + 1)^2;
end
end
