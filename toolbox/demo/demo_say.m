function demo_say(varargin)
%DEMO_SAY  Print like FPRINTF to the console, at once.
%   DEMO_SAY(FORMAT, ...) prints with fprintf and, in Octave, flushes the
%   console so that progress shows while a step runs.
fprintf(varargin{:});
if exist('OCTAVE_VERSION', 'builtin'), fflush(stdout); end
end
